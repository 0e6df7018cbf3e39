#include "Model/ChangeScan.h"

#include "Model/ListCoding.h"

#include "Model/StorageFolders.h"
#include "Platform/FolderWatcher.h"

#include <cerrno>

using namespace StorageFiles;

namespace {

// A whole list that holds more than a list may (a copy still being written decodes as no list at all).
bool overLimits(const QByteArray &bytes, const QUuid &id)
{
    try {
        ListCoding::decode(bytes, id);
    } catch (const ListCoding::TooLarge &) {
        return true;
    } catch (const ListCoding::DecodeError &) {
    }
    return false;
}

} // namespace

ChangeScan::ChangeScan(StorageFolders &folders, ListFiles &files, BringIn bringIn, int delayMs)
    : folders_(folders), files_(files), bringIn_(std::move(bringIn)), delayMs_(delayMs)
{
}

ChangeScan::~ChangeScan() = default;

// ---- The watcher -----------------------------------------------------------------------------------

void ChangeScan::setOnChange(std::function<void()> handler)
{
    onChange_ = std::move(handler);
    restartWatcher();
}

void ChangeScan::restartWatcher()
{
    if (watcher_) {
        watcher_->stop();
        retiredWatchers_.push_back(std::move(watcher_));
    }
    watcher_.reset();
    if (onChange_)
        watcher_ = FolderWatcher::create(folders_.working(), onChange_, delayMs_);
}

// ---- Looks -----------------------------------------------------------------------------------------

int ChangeScan::countImages() const
{
    const auto entries = FileSystem::list(folders_.images());
    return entries ? int(entries->size()) : 0;
}

int ChangeScan::knownImageCount() const
{
    std::lock_guard guard(lock_);
    return knownImageCount_;
}

void ChangeScan::pictureWritten()
{
    std::lock_guard guard(lock_);
    ++knownImageCount_;
}

void ChangeScan::restart()
{
    files_.restart(files_.read(ListFiles::Query{}));
    const int count = countImages();
    std::lock_guard guard(lock_);
    knownImageCount_ = count;
}

ChangeScan::Changes ChangeScan::changesSinceLastLook()
{
    if (moving_)
        return {};
    const ListFiles::Listing listing = files_.read(ListFiles::Query{std::nullopt, ListFiles::Contents::names, true});
    if (!listing.listed)
        return {};
    Changes changes;
    const auto [before, after] = files_.takeStamps(listing);
    for (const auto &[id, stamp] : after) {
        const auto found = before.find(id);
        if (found == before.end() || found->second != stamp)
            changes.changed.insert(id);
    }
    for (const auto &entry : before) {
        if (!after.count(entry.first))
            changes.removed.insert(entry.first);
    }
    const int count = countImages();
    {
        std::lock_guard guard(lock_);
        changes.imagesChanged = count != knownImageCount_;
        knownImageCount_ = count;
    }
    changes.changed.unite(absorbCopies(listing.others, changes));
    if (!changes.isEmpty())
        folders_.note(QStringLiteral("synchro : ") + QString::number(changes.changed.size()) +
                      QStringLiteral(" liste(s) changée(s), ") + QString::number(changes.removed.size()) +
                      QStringLiteral(" jetée(s)"));
    return changes;
}

// Each readable conflict copy is united with its list as the one read gives it (what is still to write
// included) and handed to the writer as a version from elsewhere: merged into the file as it is then,
// never replaced by a save asked after it, moving no base. The copy goes once the union is on disk. A
// copy that cannot be read or decoded stays for a later look (its transfer may be under way); one that holds
// more than a list may is set aside, told and removed.
QSet<QUuid> ChangeScan::absorbCopies(const std::vector<ListFiles::Other> &others, Changes &changes)
{
    QSet<QUuid> merged;
    for (const ListFiles::Other &other : others) {
        if (!other.copyOf || other.kind != FileSystem::Kind::regular)
            continue;
        const QUuid id = *other.copyOf;
        const QString path = pathIn(folders_.lists(), other.name);
        FileSystem::Error error;
        const std::optional<QByteArray> bytes = FileSystem::readRegular(path, &error, ListCoding::Limits::fileBytes);
        const std::optional<WishList> copy = bytes ? decodeList(*bytes, id) : std::nullopt;
        if (!copy && (bytes ? overLimits(*bytes, id) : error.code == EFBIG)) {
            changes.setAside.push_back(files_.setAsideCopy(id, path, bytes));
            folders_.note(QStringLiteral("synchro : copie en double illisible mise de côté"));
        }
        if (!copy)
            continue;
        // The look reports the list changed: the sheet takes the union in as any change made elsewhere.
        const std::optional<WishList> existing = files_.peek(id);
        const WishList kept = existing ? WishList::union_(*existing, *copy) : *copy;
        StorageFiles::Note note = [this](const QString &line) { folders_.note(line); };
        bringIn_(id, ListFiles::Incoming{kept, existing}, [path, note](const ListFiles::Outcome &outcome) {
            if (outcome.kind == ListFiles::Outcome::Kind::failed || outcome.kind == ListFiles::Outcome::Kind::removed)
                return; // the copy stays for a later look
            if (!FileSystem::remove(path) && FileSystem::exists(path))
                note(QStringLiteral("synchro : copie en double impossible à enlever"));
        });
        merged.insert(id);
        folders_.note(QStringLiteral("synchro : copie en double réunie"));
    }
    return merged;
}
