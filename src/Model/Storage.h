#pragma once

#include "Model/ChangeScan.h"
#include "Model/CloudSync.h"
#include "Model/KeptAside.h"
#include "Model/ListFiles.h"
#include "Model/ListShelves.h"
#include "Model/StorageFolders.h"
#include "Model/WishList.h"
#include "Platform/FileSystem.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

class Backups;
class Clock;
class CloudSync;
class OpenListRecord;
class PictureSweep;
class QDateTime;
class QSettings;
class SerialQueue;

// The application's file store, as its callers see it: lists, cut-out pictures, the open-list record,
// backups, the sweep of unused pictures, the cloud folder and change detection. It hands each of these
// to the piece that does it:
// - StorageFolders: where the local and working folders are;
// - ListFiles: the one owner of the list files, with the writer thread every list write goes through
//   and the one read every list read goes through;
// - OpenListRecord ("etat.json"), ChangeScan (the folder watcher, the looks, conflict copies),
//   Backups, PictureSweep and CloudSync, each working through ListFiles.
// The writer is the storage's one queue, not only the lists': every list write, the open-list record,
// the sweep, restores and the cloud folder switch run on it in the order asked, so none of them sees
// another half done. Writes never keep the GUI thread waiting.
// Callers see the pieces whose types they are handed (ListFiles' asks and outcomes, KeptAside's
// versions, ChangeScan's changes, the folders); the others stay inside.
// The GUI thread does wait on the disk in flush() (at quit, before the session may end the process), at
// creation (folders, migration, the cloud folder's first adoption, the first scan), and for reads:
// load(), peek(), exists(), currentID(), the change scan's listing, a backup's lists read by
// restoreBackup(), and summaries() when a deleted list's replacement is chosen (the library calls
// summaries() from a worker).
class Storage final {
public:
    using FileTime = FileSystem::FileTime;
    using Changes = ChangeScan::Changes;
    using WriteOutcome = ListFiles::Outcome;

    // A picture file could not be written: code() holds the errno value.
    struct WriteError : std::system_error {
        WriteError(int code, const QString &text) : std::system_error(code, std::generic_category(), text.toStdString()) {}
    };

    // Where the storage lives; the application reads it from the environment.
    struct Settings {
        QString localFolder;
        bool scratch = false; // the local folder came from HOLLYQUILL_DOSSIER
        QString cloudRoot;    // the sync client's folder; empty for none
        // How long the working folder stays quiet before onChange is called.
        int changeDelayMs = 400;
    };
    // What the storage is handed; settings, clock and writer are required, not owned, and outlive it.
    struct Parts {
        QSettings *settings = nullptr;
        std::shared_ptr<const Clock> clock;
        // The storage's one queue (see above).
        SerialQueue *writer = nullptr;
        // Receives journal lines, from any thread; Journal::note when empty.
        std::function<void(const QString &)> journal;
    };

    using Summary = ListShelves::Summary;
    using Kept = ListShelves::Kept;

    // How long an unused picture is kept (PictureSweep).
    static const qint64 unusedGraceSeconds;
    // A temporary file of an interrupted save older than this is removed at start.
    static constexpr qint64 staleTemporarySeconds = 3600;

    // Prepares the folders, migrates a legacy "liste.json", adopts the cloud folder when wanted, removes
    // the stale temporary files of interrupted saves and takes in what the working folder holds.
    Storage(Settings settings, Parts parts);
    ~Storage();
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    // ---- Folders; any thread ---------------------------------------------------------------------
    QString localFolder() const { return folders_.local(); }
    QString folder() const { return folders_.working(); }
    bool isInICloud() const { return folders_.isInCloud(); }
    bool isScratch() const { return isScratch_; }
    QString listsFolder() const { return folders_.lists(); }
    QString imagesFolder() const { return folders_.images(); }
    QString listPath(const QUuid &id) const { return folders_.listPath(id); }

    // ---- List files --------------------------------------------------------------------------------
    // Has the writer write the list unless its bytes are those this copy last read or wrote; in scratch
    // mode the open list also goes into "liste.json". GUI thread, as are remove() and setCurrentID().
    void save(const WishList &list);
    // Waits until every write, removal, record and sweep asked so far is done.
    void flush() { files_.flush(); }
    // The list the sheet takes in (the file name's id wins): the next write of it is checked against
    // these bytes. None when missing or undecodable (then set aside by the writer, once for given bytes,
    // and told, when given, on the GUI thread).
    std::optional<WishList> load(const QUuid &id, ListFiles::Told told = {}) { return files_.load(id, std::move(told)); }
    // The same list without taking it in.
    std::optional<WishList> peek(const QUuid &id) const { return files_.peek(id); }
    // The version of the list the sheet last took in or saw written (a failed write moves nothing); none
    // when there is none yet.
    std::optional<WishList> base(const QUuid &id) const { return files_.base(id); }
    void remove(const QUuid &id); // "delete", by the writer
    bool exists(const QUuid &id) const;
    int listCount() const;
    // Every decodable list, newest first (stable for equal dates); any thread.
    std::vector<Summary> summaries() const;
    // The list to open: the recorded one, else the newest, else a new saved list. A recorded list that
    // cannot be read is set aside by the writer and journaled; once that is done takeUnreadable() gives
    // it once.
    WishList loadCurrent();
    // The list loadCurrent() would give, without taking it in; none when it would make a new one.
    std::optional<WishList> peekCurrent() const;
    std::optional<ListFiles::Unreadable> takeUnreadable() { return std::exchange(unreadable_, std::nullopt); }
    // Each write's outcome on the GUI thread (a merge with another copy's version among them).
    void setOnWritten(std::function<void(const WriteOutcome &)> receive) { files_.setOnOutcome(std::move(receive)); }
    // Whether the last write of the list failed (once the writer has done it).
    bool lastWriteFailed(const QUuid &id) const { return files_.lastFailed(id); }
    // The same, with then run on the writer with the outcome of the write that carries it.
    void save(const WishList &list, ListFiles::Then then);

    // ---- Lists put in safety or set aside (KeptAside) ----------------------------------------------
    // Puts the list in safety, for a list its folder refused: in the first of rescueFolders() that takes
    // it, never over an earlier one; gives the file written (none when no place took it, which the next
    // launch hears from takeLost()). Any thread; waits on the disk.
    std::optional<QString> rescue(const WishList &list) { return kept_.rescue(list, files_.baseOf(list.id)); }
    // At a forced end, from any thread: once the writer has done what was asked, puts the sheet's latest
    // list in safety unless its file holds it.
    void rescueUnwritten(const WishList &latest);
    // The rescues that read, oldest first; the lists whose rescue failed everywhere, told once.
    std::vector<KeptAside::Version> rescues() const { return kept_.rescues(); }
    std::vector<QUuid> takeLost() { return kept_.takeLost(); }
    // $XDG_DATA_HOME/Hollyquill/Listes de secours, then the cache's and the runtime folder's (KeptAside).
    QStringList rescueFolders() const { return kept_.rescueFolders(); }
    QString rescueFolder() const { return rescueFolders().value(0); }
    // What the library offers back: every kept version that reads, newest first; any thread.
    std::vector<Kept> keptAside() const;
    // The saved lists and the kept versions, as "Mes listes" shows them; any thread.
    ListShelves shelves() const { return ListShelves{summaries(), keptAside()}; }
    // One of them, read again; none when it is gone or does not read.
    std::optional<KeptAside::Version> keptVersion(const QString &file) const { return kept_.read(file); }
    // The same read on the writer, after what was asked before, with the list it is a version of as its
    // file holds it unless that is the list `open`; onRead has both on the GUI thread.
    using KeptRead = std::function<void(std::optional<KeptAside::Version> kept, std::optional<WishList> itsList)>;
    void readKept(const QString &file, const QUuid &open, KeptRead onRead);
    // Removes a kept file once what it held is back in the lists; any thread.
    void forgetKept(const QString &file) const { kept_.forget(file); }
    // Runs onGui on the GUI thread once everything asked so far is written.
    void whenWritten(std::function<void()> onGui);

    // The open-list record in "etat.json"; any thread reads it.
    std::optional<QUuid> currentID() const;
    void setCurrentID(const std::optional<QUuid> &id);

    // ---- Pictures ----------------------------------------------------------------------------------
    // Writes a new picture file into "Découpages" and gives its name; any thread. Throws WriteError.
    QString saveImage(const QByteArray &data, const QString &fileExtension);

    // ---- Backups -----------------------------------------------------------------------------------
    void backUpIfNeeded();
    void stopBackups();
    int restoreBackup(const QString &from);
    static QString dayName(const QDateTime &date);

    // ---- Sweep -------------------------------------------------------------------------------------
    void collectGarbage(const QSet<QString> &keepingAlso);

    // ---- Cloud folder ------------------------------------------------------------------------------
    bool syncWanted() const;
    // This machine's lists were brought across to the synced folder.
    bool syncMerged() const;
    bool hasICloudDrive() const;
    // done(switched) runs on the GUI thread once the writer has switched (CloudSync::useICloud).
    using Switched = CloudSync::Switched;
    void useICloud(bool on, std::function<void(Switched switched)> done);

    // ---- Change detection --------------------------------------------------------------------------
    void setOnChange(std::function<void()> handler) { changes_.setOnChange(std::move(handler)); }
    Changes changesSinceLastLook() { return changes_.changesSinceLastLook(); }

private:
    // Tests read the pieces through this probe.
    friend struct StorageProbe;

    void migrateSingleList();
    void removeStaleTemporaries();

    const bool isScratch_;
    const std::shared_ptr<const Clock> clock_;
    const StorageFiles::Note note_;
    StorageFolders folders_;
    ListFiles files_;
    const std::unique_ptr<OpenListRecord> record_;
    ChangeScan changes_;
    const std::unique_ptr<Backups> backups_;
    const std::unique_ptr<PictureSweep> sweep_;
    const std::unique_ptr<CloudSync> cloud_;
    KeptAside kept_;
    std::optional<ListFiles::Unreadable> unreadable_; // GUI thread
};
