// ListFiles: the one read and the records (the asks are in ListFiles_Asks.cpp, the writer's side in
// ListFiles_Writer.cpp).
#include "Model/ListFiles.h"

#include "Model/ListCoding.h"
#include "Model/StorageFolders.h"
#include "Platform/Clock.h"
#include "Support/SerialQueue.h"

#include <QObject>
#include <cerrno>

using namespace StorageFiles;

// kept_ is built from the members note_ and clock_, not from the moved parameters, which relies on
// their being declared before it. receiver_ belongs to the thread that constructs this object, so
// that must be the GUI thread.
ListFiles::ListFiles(StorageFolders &folders, Note note, std::shared_ptr<const Clock> clock,
                     SerialQueue &writer)
    : folders_(folders), note_(std::move(note)), clock_(std::move(clock)), kept_(folders_, note_, clock_),
      receiver_(std::make_unique<QObject>()), writer_(writer)
{
}

ListFiles::~ListFiles()
{
    // Tasks on the writer hold this, so they must end before the members are destroyed.
    writer_.wait(); // what was asked is done; nothing is handed back any more
}

// ---- The one read ----------------------------------------------------------------------------------

std::set<QUuid> ListFiles::askedIds() const
{
    // The ids are copied so that the disk can be read without holding the lock.
    std::lock_guard guard(lock_);
    std::set<QUuid> ids;
    for (const auto &entry : asked_)
        ids.insert(entry.first);
    return ids;
}

ListFiles::Listing ListFiles::read(const Query &query) const
{
    for (;;) {
        // Taken before the disk is read: an ask that finishes during the reading is gone from
        // asked_ by the time of overlay(), and only this snapshot still tells of it. A read of the
        // whole folder is not repeated for that; its entries are marked as asked instead.
        const std::set<QUuid> before = askedIds();
        Listing listing = query.only ? readOne(*query.only, query.contents) : readFolder(query);
        // One list whose write ended while it was read: read again, so that what is given is what is there.
        if (query.only && before.count(*query.only) && !askedIds().count(*query.only))
            continue;
        overlay(listing, query, before);
        return listing;
    }
}

namespace {

void fill(ListFiles::Found &found, ListFiles::Contents contents, const QString &path)
{
    if (contents == ListFiles::Contents::names || found.kind != FileSystem::Kind::regular)
        return;
    FileSystem::Error error;
    found.bytes = FileSystem::readRegular(path, &error, ListCoding::Limits::fileBytes);
    // Any other read error leaves bytes empty and tooLarge false, so load() does not take a file
    // it merely failed to read for a damaged one.
    found.tooLarge = !found.bytes && error.code == EFBIG;
    // Bytes without a list is how a file that does not decode is told to the callers.
    if (contents == ListFiles::Contents::lists && found.bytes)
        found.list = decodeList(*found.bytes, found.id);
}

} // namespace

ListFiles::Listing ListFiles::readOne(const QUuid &id, Contents contents) const
{
    Listing listing;
    // True even when the file is missing: an empty listing then means that there is no such list.
    listing.listed = true;
    const QString path = folders_.listPath(id);
    const std::optional<FileSystem::Entry> entry = FileSystem::entry(path);
    if (!entry)
        return listing;
    // The stamp comes from the entry looked up before the bytes are read. A file replaced in
    // between then looks changed later, instead of passing for the version already seen.
    Found found{id, entry->kind, Stamp::of(*entry), false, {}, {}, false};
    fill(found, contents, path);
    listing.lists.push_back(std::move(found));
    return listing;
}

ListFiles::Listing ListFiles::readFolder(const Query &query) const
{
    Listing listing;
    const QString lists = folders_.lists();
    const auto entries = FileSystem::list(lists, true, nullptr, &listing.unnamable);
    // listed stays false here, which tells a folder that could not be listed from an empty one.
    if (!entries)
        return listing;
    listing.listed = true;
    for (const FileSystem::Entry &entry : *entries) {
        const std::optional<QString> base = jsonBaseName(entry.name);
        if (!base)
            continue;
        const std::optional<QUuid> id = listIdFromName(*base);
        if (id) {
            Found found{*id, entry.kind, Stamp::of(entry), false, {}, {}, false};
            fill(found, query.contents, pathIn(lists, entry.name));
            listing.lists.push_back(std::move(found));
        } else if (query.others) {
            // An id takes 36 characters, so a conflict copy's base name has at least one more: an
            // id followed by " (2)" is 40 long, and its first 36 give the list it copies.
            Other other{entry.name, entry.kind, base->size() >= 37 ? listIdFromName(base->left(36)) : std::nullopt,
                        {}};
            if (query.contents != Contents::names && entry.kind == FileSystem::Kind::regular)
                other.bytes = FileSystem::readRegular(pathIn(lists, entry.name), nullptr, ListCoding::Limits::fileBytes);
            listing.others.push_back(std::move(other));
        }
    }
    return listing;
}

void ListFiles::overlay(Listing &listing, const Query &query, const std::set<QUuid> &askedBefore) const
{
    const FileTime now{std::chrono::milliseconds(clock_->now().toMSecsSinceEpoch())};
    std::lock_guard guard(lock_);
    // What a read sees of a list: the last of its asks.
    const auto lastAsk = [this](const QUuid &id) -> const Ask * {
        const auto asked = asked_.find(id);
        return asked == asked_.end() ? nullptr : &asked->second.back();
    };
    std::set<QUuid> placed;
    std::erase_if(listing.lists, [&](Found &found) {
        // Recorded before the entry may be dropped, so placed holds the ids of all files found,
        // and the second pass adds only lists that have no file yet.
        placed.insert(found.id);
        const Ask *asked = lastAsk(found.id);
        if (!asked) {
            // An ask that was there before the reading and is done now: the file may have been
            // read on either side of it.
            found.asked = askedBefore.count(found.id) > 0;
            return false;
        }
        if (!asked->list)
            return true; // still to remove
        // Dated by its file while it has one: a write still to do may leave it as it is.
        const Stamp stamp = found.kind == FileSystem::Kind::regular ? found.stamp : Stamp{now, 0, {}};
        // Replacing the whole entry also drops the disk's bytes and its tooLarge mark, so a
        // damaged file about to be written over no longer counts as damaged.
        found = Found{found.id, FileSystem::Kind::regular, stamp, true, {}, {}, false};
        return false;
    });
    for (const auto &[id, queue] : asked_) {
        if (queue.back().list && !placed.count(id) && (!query.only || *query.only == id))
            listing.lists.push_back(Found{id, FileSystem::Kind::regular, Stamp{now, 0, {}}, true, {}, {}, false});
    }
    // A separate pass, so that entries kept and entries just added both get their contents.
    for (Found &found : listing.lists) {
        const Ask *asked = lastAsk(found.id);
        if (!asked || query.contents == Contents::names)
            continue;
        // An ask waiting behind a version from elsewhere shows the merged result. Bytes and list
        // are chosen by the same test, so they describe the same version.
        found.bytes = asked->shown ? asked->shownBytes : asked->bytes;
        if (query.contents == Contents::lists)
            found.list = asked->shown ? asked->shown : asked->list;
    }
}

std::optional<WishList> ListFiles::peek(const QUuid &id) const
{
    Listing listing = read(Query{id, Contents::lists, false});
    if (listing.lists.empty())
        return std::nullopt;
    return std::move(listing.lists.front().list);
}

bool ListFiles::exists(const QUuid &id) const
{
    // Asks for names only, so the file is not opened and an unreadable one counts as there.
    return !read(Query{id}).lists.empty();
}

int ListFiles::count() const
{
    // When the folder cannot be listed, this counts only the lists still to write.
    return int(read(Query{}).lists.size());
}

std::optional<WishList> ListFiles::load(const QUuid &id, Told told, Damaged damaged)
{
    Listing listing = read(Query{id, Contents::lists, false});
    Found *found = listing.lists.empty() ? nullptr : &listing.lists.front();
    // Returns before base_ and known_ are touched: the disk does not hold this version yet, and
    // recording it would make the next write check against bytes that are not there.
    if (found && found->asked)
        return found->list; // as asked; its base is recorded once it is written
    if (found && !found->list && (found->bytes || found->tooLarge)) {
        // Set aside by the writer: neither the copy nor reading it again delays the sheet. Where the
        // person is told, a file whose copy holds it whole then goes from "listes".
        writer_.post([this, id, bytes = found->bytes, stamp = found->stamp, told, damaged] {
            const Unreadable damage = setAside(id, bytes);
            if (!told)
                return;
            // Without bytes the copy holds only the start of a file too large to read, so the
            // original must stay.
            if (bytes && damage.copy && damaged == Damaged::goes)
                removeSetAside(id, stamp);
            handBack([told, damage] { told(damage); });
        });
    }
    // Taken after the task is posted, and only for the records.
    std::lock_guard guard(lock_);
    if (!found || !found->list) {
        base_.erase(id); // whatever is there now is not what this copy wrote
        return std::nullopt;
    }
    // Base and stamp are set under one lock, so other threads never see one without the other. A
    // decoded list has its bytes, so both can be dereferenced.
    base_[id] = Base{*found->bytes, *found->list};
    known_[id] = found->stamp;
    return found->list;
}

std::optional<WishList> ListFiles::base(const QUuid &id) const
{
    std::lock_guard guard(lock_);
    const auto found = base_.find(id);
    if (found == base_.end())
        return std::nullopt;
    return found->second.list;
}

ListFiles::Unreadable ListFiles::setAside(const QUuid &id, const std::optional<QByteArray> &bytes, bool *made) const
{
    Unreadable damage{id, {}, !bytes, false};
    // No bytes means the file was too large to read, and only its start is kept, taken from the
    // list's own path.
    const std::optional<KeptAside::Copy> copy = bytes ? kept_.setAside(*bytes) : kept_.setAsideStart(folders_.listPath(id));
    if (copy)
        damage.copy = copy->file;
    if (made)
        *made = copy && copy->made;
    if (bytes) {
        try {
            // Decoded again only to learn why it fails; the result is discarded. A plain
            // DecodeError leaves tooLarge false.
            ListCoding::decode(*bytes, id);
        } catch (const ListCoding::TooLarge &) {
            damage.tooLarge = true;
        } catch (const ListCoding::DecodeError &) {
        }
    }
    // Judged by reading the copy back, not from the bytes at hand.
    damage.takeable = copy && kept_.read(copy->file).has_value();
    return damage;
}

// The copy is on disk (written and synced, or the same bytes found there): the file goes, unless it
// changed since it was read (a transfer that went on, a version that came meanwhile).
void ListFiles::removeSetAside(const QUuid &id, const Stamp &read) const
{
    const QString path = folders_.listPath(id);
    const std::optional<FileSystem::Entry> now = FileSystem::entry(path);
    if (!now || now->kind != FileSystem::Kind::regular || Stamp::of(*now) != read)
        return;
    if (FileSystem::remove(path))
        note(QStringLiteral("liste illisible enlevée des listes, sa copie gardée : ") + ListCoding::uuidText(id));
    else if (FileSystem::exists(path))
        note(QStringLiteral("liste illisible impossible à enlever des listes : ") + ListCoding::uuidText(id));
}

ListFiles::Unreadable ListFiles::setAsideCopy(const QUuid &id, const QString &path,
                                              const std::optional<QByteArray> &bytes) const
{
    // Starts as too large, which is what missing bytes mean; when there are bytes, setAside()
    // replaces the whole verdict.
    Unreadable damage{id, {}, true, false};
    if (bytes) {
        damage = setAside(id, bytes);
    } else if (const std::optional<KeptAside::Copy> copy = kept_.setAsideStart(path)) {
        damage.copy = copy->file;
        damage.takeable = kept_.read(copy->file).has_value();
    }
    // The conflict copy is removed only once something of it is kept; without a copy it stays
    // where it is.
    if (damage.copy && !FileSystem::remove(path) && FileSystem::exists(path))
        note(QStringLiteral("synchro : copie en double illisible impossible à enlever"));
    return damage;
}

// ---- Records ---------------------------------------------------------------------------------------

std::pair<std::map<QUuid, ListFiles::Stamp>, std::map<QUuid, ListFiles::Stamp>>
ListFiles::takeStamps(const Listing &listing)
{
    std::lock_guard guard(lock_);
    std::map<QUuid, Stamp> seen;
    for (const Found &found : listing.lists) {
        if (!found.asked) {
            // Entries that are not regular files get no stamp, so they drop out of the records.
            if (found.kind == FileSystem::Kind::regular)
                seen[found.id] = found.stamp;
        } else if (const auto known = known_.find(found.id); known != known_.end()) {
            seen[found.id] = known->second; // the writer records its own writes
        }
    }
    // A list still to remove is left out of the listing: the stamp the writer leaves stands.
    for (const auto &[id, queue] : asked_) {
        // Without this a list waiting for removal would lose its stamp merely because overlay()
        // left it out.
        if (!queue.back().list && known_.count(id))
            seen[id] = known_.at(id);
    }
    // Braced initialisers run left to right: the first puts a copy of seen in place and yields the
    // old stamps, the second still finds seen intact.
    return {std::exchange(known_, seen), seen};
}

void ListFiles::restart(const Listing &listing)
{
    std::map<QUuid, Stamp> seen;
    for (const Found &found : listing.lists) {
        // Unlike takeStamps(), lists with an ask get no stamp here, since the recorded one belongs
        // to the folder left behind.
        if (found.kind == FileSystem::Kind::regular && !found.asked)
            seen[found.id] = found.stamp;
    }
    std::lock_guard guard(lock_);
    base_.clear();
    known_ = std::move(seen);
}

std::optional<ListFiles::FileTime> ListFiles::knownDate(const QUuid &id) const
{
    std::lock_guard guard(lock_);
    const auto found = known_.find(id);
    if (found == known_.end())
        return std::nullopt;
    return found->second.modified;
}

bool ListFiles::lastFailed(const QUuid &id) const
{
    std::lock_guard guard(lock_);
    return failed_.count(id) > 0;
}

// Compared as the writer writes them: a base read from another version's bytes holds the same list.
bool ListFiles::holds(const WishList &list) const
{
    // Copied under the lock and encoded after it, so other threads do not wait on the encoding.
    std::optional<WishList> written;
    {
        std::lock_guard guard(lock_);
        const auto base = base_.find(list.id);
        // While an ask is pending the file may be about to change, so the answer is no even if the
        // base matches.
        if (asked_.count(list.id) || base == base_.end())
            return false;
        written = base->second.list;
    }
    try {
        // Both sides go through the same encoder, so a base file that spelled a width 180.0 still
        // equals a list that writes 180.
        return ListCoding::encode(*written) == ListCoding::encode(list);
    } catch (const ListCoding::EncodeError &) {
        // A list that cannot be encoded cannot be shown to match, so it counts as not held.
        return false;
    }
}

std::optional<QByteArray> ListFiles::baseOf(const QUuid &id) const
{
    std::lock_guard guard(lock_);
    const auto base = base_.find(id);
    if (base == base_.end())
        return std::nullopt;
    // The bytes as they were read or written, not encoded again, so they can differ from an
    // encoding of base().
    return base->second.bytes;
}

std::map<QUuid, ListFiles::FileTime> ListFiles::knownDates() const
{
    // A snapshot holding dates alone; the inode and size that also tell versions apart stay in
    // known_.
    std::lock_guard guard(lock_);
    std::map<QUuid, FileTime> dates;
    for (const auto &[id, stamp] : known_)
        dates[id] = stamp.modified;
    return dates;
}
