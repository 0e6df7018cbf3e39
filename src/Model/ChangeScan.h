#pragma once

#include "Model/ListFiles.h"

#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class FolderWatcher;
class StorageFolders;

// Notices what changed in the working folder behind this copy's back (another machine's saves through
// the sync client, conflict copies, lists deleted elsewhere, pictures arriving) and describes it; the
// store decides what to do. A folder watcher calls onChange a short while after a burst of changes;
// a look compares the lists folder with what it last saw of each file and hands each conflict copy, united
// with its list, to the one write path as a version from elsewhere (ListFiles::bringIn).
class ChangeScan final {
public:
    struct Changes {
        QSet<QUuid> changed; // new or touched list files, and lists whose conflict copies were merged
        QSet<QUuid> removed; // list files seen at the last look and gone now
        bool imagesChanged = false;
        // Conflict copies holding more than a list may: set aside and removed, for the person to hear of.
        std::vector<ListFiles::Unreadable> setAside;
        bool isEmpty() const
        {
            return changed.isEmpty() && removed.isEmpty() && !imagesChanged && setAside.empty();
        }
        bool operator==(const Changes &) const = default;
    };
    // How a conflict copy's union is written: the storage's bringIn, which carries what runs once it is
    // written.
    using BringIn = std::function<void(const QUuid &, ListFiles::Incoming, ListFiles::Then)>;

    ChangeScan(StorageFolders &folders, ListFiles &files, BringIn bringIn, int delayMs);
    ~ChangeScan();
    ChangeScan(const ChangeScan &) = delete;
    ChangeScan &operator=(const ChangeScan &) = delete;

    // ---- The watcher, GUI thread -------------------------------------------------------------------
    // Setting the handler (also to none) restarts the watcher.
    void setOnChange(std::function<void()> handler);
    // Stops the running watcher for good and, when a handler is set, watches the working folder anew.
    void restartWatcher();
    FolderWatcher *watcher() const { return watcher_.get(); }

    // ---- Looks -------------------------------------------------------------------------------------
    // Compares the lists folder with the stamps last seen (date, file identity, size), merges conflict
    // copies and counts pictures.
    // Reports nothing, and forgets nothing, while "listes" cannot be listed; a list the writer has still
    // to write or remove is left for a later look. GUI thread.
    Changes changesSinceLastLook();
    // Takes the working folder as it is now (at creation, and once the working folder moved); any thread.
    void restart();
    // While the working folder moves, looks report nothing: the new folder is taken by restart().
    void setMoving(bool moving) { moving_ = moving; }
    // A picture this copy wrote; any thread.
    void pictureWritten();
    int countImages() const;
    int knownImageCount() const;

private:
    QSet<QUuid> absorbCopies(const std::vector<ListFiles::Other> &others, Changes &changes);

    StorageFolders &folders_;
    ListFiles &files_;
    const BringIn bringIn_;
    const int delayMs_;
    bool moving_ = false; // GUI thread

    mutable std::mutex lock_; // guards knownImageCount_
    int knownImageCount_ = 0;

    // GUI thread only.
    std::function<void()> onChange_;
    std::unique_ptr<FolderWatcher> watcher_;
    std::vector<std::unique_ptr<FolderWatcher>> retiredWatchers_; // stopped, kept to the end
};
