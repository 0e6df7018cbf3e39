// ListFiles: the writer's side. A list file is replaced only when it holds the version this copy
// last took in or wrote; another copy's version found there is merged in first.
#include "Model/ListCoding.h"
#include "Model/ListFiles.h"
#include "Model/StorageFolders.h"

#include <cerrno>

using namespace StorageFiles;

namespace {

// Looks and merges before giving up on a file other copies keep rewriting.
constexpr int maxRounds = 8;

// The last look before the swap, without reading: the file is still the one read (same date, identity
// and size), or there is still no regular file.
bool stillAsRead(bool regular, const FileSystem::Entry &read, const std::optional<FileSystem::Entry> &now)
{
    if (!regular)
        return !now || now->kind != FileSystem::Kind::regular;
    return now && ListFiles::Stamp::of(*now) == ListFiles::Stamp::of(read);
}

ListFiles::Outcome outcomeOf(const QUuid &id, ListFiles::Outcome::Kind kind, int code = 0, const QString &error = {})
{
    ListFiles::Outcome outcome;
    outcome.id = id;
    outcome.kind = kind;
    outcome.code = code;
    outcome.error = error;
    return outcome;
}

} // namespace

ListFiles::Merge ListFiles::Merge::of(const QUuid &id, std::optional<WishList> base, WishList mine, QByteArray bytes)
{
    Merge merge;
    merge.id = id;
    merge.base = std::move(base);
    merge.mine = std::move(mine);
    merge.bytes = std::move(bytes);
    return merge;
}

ListFiles::Look ListFiles::lookAt(const QString &path, Merge &merge) const
{
    Look look;
    FileSystem::Error readError;
    look.bytes = FileSystem::readRegular(path, &readError, ListCoding::Limits::fileBytes, &look.entry);
    // A file too large to be a list is damaged: set aside (as much of it as a list file may hold), then
    // written over.
    look.tooLarge = !look.bytes && readError.code == EFBIG;
    if (look.tooLarge) {
        setAside(merge, std::nullopt);
        look.entry = FileSystem::entry(path).value_or(FileSystem::Entry{});
    }
    return look;
}

ListFiles::Outcome ListFiles::writeList(const QUuid &id, const Ask &ask)
{
    std::optional<Base> base;
    {
        std::lock_guard guard(lock_);
        if (const auto found = base_.find(id); found != base_.end())
            base = found->second;
    }
    Merge merge = Merge::of(id, base ? std::optional(base->list) : std::nullopt, *ask.list, ask.bytes);
    return write(std::move(merge), base ? std::optional(base->bytes) : std::nullopt, ask);
}

ListFiles::Outcome ListFiles::writeIncoming(const QUuid &id, const Incoming &incoming,
                                            std::optional<FileTime> dated)
{
    Ask ask{incoming.to, {}, false, 0, {}, incoming, dated, {}, {}};
    ask.list->id = id;
    try {
        ask.bytes = ListCoding::encode(*ask.list);
    } catch (const ListCoding::EncodeError &error) {
        return failure(id, EINVAL, QString::fromUtf8(error.what()));
    }
    Outcome outcome = writeBroughtIn(id, ask);
    outcome.broughtIn = true;
    return outcome;
}

// Without a version read (`from`), what is there is kept whole beside what comes in.
ListFiles::Outcome ListFiles::writeBroughtIn(const QUuid &id, const Ask &ask)
{
    const std::optional<WishList> &from = ask.incoming->from;
    std::optional<QByteArray> expected;
    if (from) {
        try {
            expected = ListCoding::encode(*from);
        } catch (const ListCoding::EncodeError &) {
        }
    }
    return write(Merge::of(id, from, *ask.list, ask.bytes), std::move(expected), ask);
}

namespace {

// A file's bytes as the writer found them, compared with a version by its bytes, else by its content
// (decoded once): a file holding the same list in another writing counts as that version.
class OnDisk {
public:
    OnDisk(const QByteArray &bytes, const QUuid &id) : bytes_(bytes), id_(id) {}
    bool holds(const std::optional<QByteArray> &bytes, const std::optional<WishList> &list)
    {
        if (bytes && bytes_ == *bytes)
            return true;
        if (!list)
            return false;
        if (!decoded_)
            decoded_ = decodeList(bytes_, id_);
        return *decoded_ == list;
    }

private:
    const QByteArray &bytes_;
    const QUuid id_;
    std::optional<std::optional<WishList>> decoded_;
};

} // namespace

// Writes merge.mine unless the file holds another version than expected (the base), which is merged in
// first; a version from elsewhere (ask.incoming) is written the same way, its `from` standing as the base.
ListFiles::Outcome ListFiles::write(Merge merge, std::optional<QByteArray> expected, const Ask &ask)
{
    const QString path = folders_.listPath(merge.id);
    const bool known = expected || merge.base;
    for (int round = 0; round < maxRounds; ++round) {
        if (const int code = fitToLimits(merge))
            return failure(merge.id, code, FileSystem::errorText(code));
        const Look look = lookAt(path, merge);
        const std::optional<QByteArray> &current = look.bytes;
        std::optional<OnDisk> found;
        if (current)
            found.emplace(*current, merge.id);
        // The list itself: left alone, unless this copy has no record of the file at all (after a folder
        // switch), where the file is written again as asked.
        if (found && known && found->holds(merge.bytes, merge.mine))
            return settle(merge, ask, std::nullopt);
        if (found && !found->holds(expected, merge.base) && !found->holds(merge.bytes, merge.mine)) {
            takeIn(merge, *current);
            expected = current;
            continue;
        }
        const FileSystem::Replacement put = FileSystem::replaceChecked(
            path, merge.bytes,
            [&](const std::optional<FileSystem::Entry> &now) {
                return stillAsRead(current || look.tooLarge, look.entry, now);
            },
            merge.any ? std::nullopt : ask.dated);
        if (put.result == FileSystem::Replacement::Result::failed)
            return failure(merge.id, put.code, FileSystem::errorText(put.code));
        if (put.result == FileSystem::Replacement::Result::declined)
            continue; // written meanwhile: look again
        if (put.swapped && put.displaced && put.displaced != current) {
            // Another copy's file landed between the look and the swap: merged into ours, written again.
            expected = merge.bytes;
            takeIn(merge, *put.displaced);
            continue;
        }
        return settle(merge, ask, put.placed);
    }
    return failure(merge.id, EBUSY, QStringLiteral("la liste change sans cesse ailleurs"));
}

// Merges another copy's version into the list to write, three ways from the base (without a base,
// nothing of either side is dropped). A version that does not decode is copied aside, and overwritten.
bool ListFiles::takeIn(Merge &merge, const QByteArray &theirs) const
{
    const std::optional<WishList> other = decodeList(theirs, merge.id);
    if (other) {
        WishList result = merge.base ? WishList::merged(*merge.base, merge.mine, *other)
                                     : WishList::union_(merge.mine, *other);
        result.id = merge.id;
        try {
            merge.bytes = ListCoding::encode(result);
            merge.mine = std::move(result);
            merge.any = true;
            return true;
        } catch (const ListCoding::EncodeError &) {
            // kept aside below, like a version that does not decode
        }
    }
    setAside(merge, theirs);
    return false;
}

void ListFiles::setAside(Merge &merge, const std::optional<QByteArray> &bytes) const
{
    bool made = false;
    const Unreadable damage = setAside(merge.id, bytes, &made);
    if (made)
        merge.setAside = damage;
}

// Records what the file now holds. After a merge, or a list held to the limits, the base stays the list
// asked for (what the sheet holds) and the file's date is left unseen, so that the next look reports the
// list changed and the sheet takes the file in (ListKeeper::syncFromDisk). A version from elsewhere moves no base: the
// look that found it reported the list changed, and once merged with yet another version (or split) it
// is left unseen.
ListFiles::Outcome ListFiles::settle(const Merge &merge, const Ask &ask, const std::optional<FileSystem::Entry> &placed)
{
    const bool written = placed.has_value();
    const bool fromElsewhere = ask.incoming.has_value();
    const std::optional<FileSystem::Entry> entry = written ? placed : FileSystem::entry(folders_.listPath(merge.id));
    const bool taken = merge.any || merge.reshaped || !merge.splitOff.empty();
    {
        std::lock_guard guard(lock_);
        if (taken) {
            if (!fromElsewhere)
                base_[merge.id] = Base{ask.bytes, *ask.list};
            known_.erase(merge.id);
        } else if (fromElsewhere) {
            known_[merge.id] = entry ? Stamp::of(*entry) : Stamp{};
        } else {
            base_[merge.id] = Base{merge.bytes, merge.mine};
            known_[merge.id] = entry ? Stamp::of(*entry) : Stamp{};
        }
    }
    if (merge.marked && !FileSystem::remove(markerPath(merge.id)))
        note(QStringLiteral("marque de suite de liste impossible à enlever"));
    if (ask.mirror)
        writeMirror(merge.bytes);
    if (merge.any)
        note(QStringLiteral("synchro : liste réunie avec celle d'une autre copie de l'app"));
    using Kind = Outcome::Kind;
    Outcome outcome = outcomeOf(merge.id, taken ? Kind::merged : written ? Kind::written : Kind::unchanged);
    outcome.broughtIn = fromElsewhere;
    outcome.splitOff = merge.splitOff;
    outcome.setAside = merge.setAside;
    outcome.trimmed = merge.trimmed;
    return outcome;
}

void ListFiles::writeMirror(const QByteArray &bytes) const
{
    QString error;
    if (!FileSystem::writeAtomically(folders_.localPath(legacyName), bytes, &error))
        note(QStringLiteral("copie en liste.json impossible : ") + error);
}

ListFiles::Outcome ListFiles::removeFile(const QUuid &id)
{
    const QString path = folders_.listPath(id);
    Outcome outcome = outcomeOf(id, Outcome::Kind::removed);
    const bool removed = FileSystem::remove(path);
    const int code = errno;
    if (!removed && FileSystem::exists(path)) {
        outcome = outcomeOf(id, Outcome::Kind::failed, code, FileSystem::errorText(code));
        note(QStringLiteral("liste impossible à jeter : ") + ListCoding::uuidText(id));
    }
    std::lock_guard guard(lock_);
    base_.erase(id);
    known_.erase(id);
    return outcome;
}

ListFiles::Outcome ListFiles::failure(const QUuid &id, int code, const QString &error) const
{
    note(QStringLiteral("enregistrement impossible : ") + error);
    return outcomeOf(id, Outcome::Kind::failed, code, error);
}
