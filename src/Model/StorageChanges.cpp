// Storage: the watcher on the working folder and the change scan, which reads and compares only.
#include "Model/Storage.h"
#include "Model/StorageFiles.h"
#include "Platform/FolderWatcher.h"

using namespace StorageFiles;

// ---- The watcher ---------------------------------------------------------------------------------

void Storage::setOnChange(std::function<void()> handler)
{
    // Replaces the handler, then rebuilds the watcher, because a running one keeps the handler it
    // was created with. An empty handler leaves no watcher running.
    onChange_ = std::move(handler);
    restartWatcher();
}

// Stops the present watcher and, if a handler is set, creates one on the folder in use now.
// finishSwitch() relies on this after the working folder has moved.
void Storage::restartWatcher()
{
    if (watcher_) {
        watcher_->stop();
        retiredWatchers_.push_back(std::move(watcher_));
    }
    watcher_.reset();
    if (onChange_)
        watcher_ = FolderWatcher::create(folder(), onChange_);
}

// ---- Scanning ------------------------------------------------------------------------------------

Storage::Scan Storage::scanLists() const
{
    Scan scan;
    const QString lists = listsFolder();
    const auto entries = FileSystem::list(lists);
    if (!entries)
        return scan;
    scan.listed = true;
    for (const FileSystem::Entry &entry : *entries) {
        const std::optional<QString> base = jsonBaseName(entry.name);
        if (!base || entry.kind != FileSystem::Kind::regular)
            continue;
        if (const std::optional<QUuid> id = listIdFromName(*base)) {
            // A file without a date still gets an entry, dated distantPast; left out, it would
            // look removed to recordLook().
            scan.lists[*id] = entry.modified.value_or(FileSystem::distantPast);
        } else if (base->size() >= 37) {
            // A list's own name is exactly 36 characters of id, so a copy needs at least 37. For
            // example, an id followed by " 2" is 38 long, and its first 36 give the list it
            // belongs to.
            if (const std::optional<QUuid> copied = listIdFromName(base->left(36)))
                scan.copies.emplace_back(*copied, pathIn(lists, entry.name));
        }
    }
    return scan;
}

int Storage::countImages() const
{
    const auto entries = FileSystem::list(imagesFolder());
    return entries ? int(entries->size()) : 0;
}

// Compares a scan with known_, then makes the scan the new known state, so each difference is
// reported once. Lists in skipping or still pending are left as they were known.
Storage::Changes Storage::recordLook(const Scan &scan, int imageCount, QSet<QUuid> skipping)
{
    Changes changes;
    std::lock_guard guard(lock_);
    for (const auto &entry : pending_)
        skipping.insert(entry.first);
    // The writer records the lists it writes or removes itself.
    std::map<QUuid, FileTime> seen = scan.lists;
    // Putting the known date back hides a list from both loops below. If known_ holds date 10 and
    // the scan found 12, seen goes back to 10 and nothing is reported; a list not in known_ is
    // dropped from seen for the same reason.
    for (const QUuid &id : skipping) {
        const auto found = known_.find(id);
        if (found != known_.end())
            seen[id] = found->second;
        else
            seen.erase(id);
    }
    for (const auto &[id, date] : seen) {
        const auto found = known_.find(id);
        if (found == known_.end() || found->second != date)
            changes.changed.insert(id);
    }
    for (const auto &entry : known_) {
        if (!seen.count(entry.first))
            changes.removed.insert(entry.first);
    }
    known_ = std::move(seen);
    // Only the number of pictures is compared. saveImage() raises knownImageCount_ itself, so the
    // program's own pictures do not count as a change.
    changes.imagesChanged = imageCount != knownImageCount_;
    knownImageCount_ = imageCount;
    return changes;
}

// ---- A look at the working folder ----------------------------------------------------------------

Storage::Changes Storage::changesSinceLastLook()
{
    // A list the writer is at while the folder is read may show either side of its write.
    const QSet<QUuid> writing = pendingIds();
    const Scan scan = scanLists();
    // Without this return, a folder that could not be listed would look empty and every known list
    // would be reported as removed.
    if (!scan.listed)
        return {};
    Changes changes = recordLook(scan, countImages(), writing);
    // The pending ids are read again, since a save may have been asked for since the scan; merging
    // into such a list has to wait.
    changes.changed.unite(absorbCopies(scan.copies, writing + pendingIds()));
    if (!changes.isEmpty())
        note(QStringLiteral("synchro : ") + QString::number(changes.changed.size()) +
             QStringLiteral(" liste(s) changée(s), ") + QString::number(changes.removed.size()) +
             QStringLiteral(" jetée(s)"));
    return changes;
}
