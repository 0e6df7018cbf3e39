#pragma once

#include "Model/WishList.h"
#include "Platform/FileSystem.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class Clock;
class QLockFile;
class FolderWatcher;
class QSettings;
class SerialQueue;

// The single file store: lists, cut-out pictures, the open-list record, backups and the sweep of
// unused pictures. The local folder always holds the open-list record, the backups, the unused-picture
// record and the quarantine copies; the working folder (the local folder, or the cloud folder while
// synchronisation is on) holds "listes" and "Découpages".
// One class, one file per concern: Storage.cpp (creation, folders, records), StorageLists.cpp (list
// files, the open-list record, pictures), StorageBackups.cpp, StorageSweep.cpp, StorageCloud.cpp
// (the cloud-folder switch), StorageChanges.cpp (the watcher and the change scan, which reads and
// compares, then hands conflict copies over) and StorageCopies.cpp (absorbing those copies, which writes).
// List files, removals, the open-list record and the sweep are written in order by one writer thread,
// so that the GUI thread never waits on the disk; until a write is done, loads, summaries, the
// open-list record and the change scan answer from what was asked.
class Storage final {
public:
    using FileTime = FileSystem::FileTime;

    // A picture file could not be written.
    struct WriteError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // How a storage is made; the application fills it from the environment and its services.
    // settings and clock are required.
    struct Configuration {
        QString localFolder;
        bool scratch = false;               // the local folder came from HOLLYQUILL_DOSSIER
        QString cloudRoot;                  // the sync client's folder; empty for none
        QSettings *settings = nullptr;      // not owned; outlives the storage
        std::shared_ptr<const Clock> clock;
        // Receives journal lines; Journal::note when empty.
        std::function<void(const QString &)> journal;
    };

    // One saved list as the library shows it.
    struct Summary {
        QUuid id;
        QString title;
        int giftCount = 0;
        FileTime modified = FileSystem::distantPast;
        std::optional<QString> previewImage;
        PaperStyle paper = PaperStyle::seyes;
        bool operator==(const Summary &) const = default;
    };

    // What a scan of "listes" finds, in listing order. Only regular files take part.
    struct Scan {
        std::map<QUuid, FileTime> lists;
        std::vector<std::pair<QUuid, QString>> copies; // (id the name begins with, path of the copy)
        bool listed = false;                           // false when "listes" could not be listed
    };

    // What changed in the working folder since the last look.
    struct Changes {
        QSet<QUuid> changed; // new or touched list files, and lists whose conflict copies were merged
        QSet<QUuid> removed; // list files seen at the last look and gone now
        bool imagesChanged = false;
        bool isEmpty() const { return changed.isEmpty() && removed.isEmpty() && !imagesChanged; }
        bool operator==(const Changes &) const = default;
    };

    static constexpr qint64 unusedGraceSeconds = 1209600; // 14 days
    static constexpr int backupsKept = 30;
    // A temporary file of an interrupted save older than this is removed at start.
    static constexpr qint64 staleTemporarySeconds = 3600;
    // A backup lock that names no owner (its maker killed before writing in it) is stale after this.
    static constexpr qint64 unownedLockSeconds = 60;

    // Prepares the folders, migrates a legacy "liste.json", removes the stale temporary files of
    // interrupted saves and scans the working folder.
    explicit Storage(Configuration configuration);
    ~Storage();
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    // ---- Folders ---------------------------------------------------------------------------------
    QString localFolder() const { return localFolder_; }
    // The working folder; safe to call from any thread (a copy taken under a lock).
    QString folder() const;
    bool isInICloud() const;
    bool isScratch() const { return isScratch_; }
    QString listsFolder() const;  // working folder + "/listes"
    QString imagesFolder() const; // working folder + "/Découpages"
    QString listPath(const QUuid &id) const;

    // ---- List files ------------------------------------------------------------------------------
    // Has the writer write the list unless its bytes equal those last written or read; failures go to
    // the journal. GUI thread, as are remove() and setCurrentID().
    void save(const WishList &list);
    // Waits until every write, removal, record and sweep asked so far is done.
    void flush();
    // The list of that id (the file name's id wins), or none; an undecodable file is copied aside
    // (once for a given size and date). When none, the bytes last written for it are forgotten, so
    // that the next save writes the file again.
    std::optional<WishList> load(const QUuid &id);
    void remove(const QUuid &id); // "delete", by the writer
    bool exists(const QUuid &id) const;
    int listCount() const;
    // Every decodable list file, newest first (stable for equal dates).
    std::vector<Summary> summaries() const;
    // The list to open: the recorded one, else the newest, else a new saved list.
    WishList loadCurrent();

    // The open-list record in "etat.json".
    std::optional<QUuid> currentID() const;
    void setCurrentID(const std::optional<QUuid> &id);

    // ---- Pictures --------------------------------------------------------------------------------
    // Writes a new picture file into "Découpages" and gives its name; any thread. Throws WriteError.
    QString saveImage(const QByteArray &data, const QString &fileExtension);

    // ---- Backups ---------------------------------------------------------------------------------
    // Today's backup into "Sauvegardes", once a day; any thread, never fails outwardly.
    void backUpIfNeeded();
    // Ends a backup under way at its next file, leaving no day folder, and keeps later ones from
    // starting: the application is quitting. Any thread.
    void stopBackups();
    // Adds the lists of a backup day folder (or its "listes") without overwriting any; the count added.
    // A day folder or "listes" that is not a real folder (a link) restores nothing.
    int restoreBackup(const QString &from);
    // The day folder name for a date, in local time ("yyyy-MM-dd").
    static QString dayName(const QDateTime &date);

    // ---- Sweep -----------------------------------------------------------------------------------
    // Has the writer delete the pictures no list has used for more than 14 days, once the writes asked
    // before are done, keeping also the given names. Nothing happens unless the working folder,
    // "listes" and "Découpages" are real folders.
    void collectGarbage(const QSet<QString> &keepingAlso);

    // ---- Cloud folder ----------------------------------------------------------------------------
    // "synchroICloud": the user wants the lists in the cloud folder (true unless stored false).
    bool syncWanted() const;
    // "synchroICloudFusionnee": this machine's local files have been copied into the cloud folder.
    bool syncMerged() const;
    // The sync client's root exists and is a folder.
    bool hasICloudDrive() const;
    // Switches the working folder into the cloud folder or back, copying the newer files across.
    // False in scratch mode and when switching on finds no usable cloud folder.
    bool useICloud(bool on);

    // ---- Change detection ------------------------------------------------------------------------
    // Called a short while after the working folder changed; setting it (also to none) restarts
    // the watcher. GUI thread.
    void setOnChange(std::function<void()> handler);
    // Compares the lists folder with what was last known, merges conflict copies and counts pictures.
    // Reports nothing, and forgets nothing, while "listes" cannot be listed; a list the writer has
    // still to write or remove is left for a later look.
    Changes changesSinceLastLook();

private:
    // Tests read the records and the scans through this probe.
    friend struct StorageProbe;

    // What the writer has still to do for a list: write it (with its bytes) or, without a list, remove it.
    struct PendingList {
        std::optional<WishList> list;
        QByteArray bytes;
        bool mirror = false; // also into the legacy "liste.json"
        quint64 ticket = 0;
    };

    // ---- Used inside storage, and by the change detection built on it ---------------------------
    bool mirrorsLegacyFile() const { return mirrorsLegacyFile_; }
    // Stops the running watcher for good and, when a handler is set, watches the working folder anew.
    void restartWatcher();
    FolderWatcher *watcher() const { return watcher_.get(); }
    // Merges each readable conflict copy into its list and removes it, except the copies of lists in
    // skipping; the ids merged.
    QSet<QUuid> absorbCopies(const std::vector<std::pair<QUuid, QString>> &copies, const QSet<QUuid> &skipping);
    Scan scanLists() const;
    int countImages() const;
    static FileTime modificationDate(const QString &path);
    // The canonical (upper-case) id of a list file name without its extension, or none.
    static std::optional<QUuid> listIdFromName(const QString &baseName);

    // Records, read under the lock.
    std::optional<FileTime> knownDate(const QUuid &id) const;
    std::map<QUuid, FileTime> knownDates() const;
    int knownImageCount() const;

    // Moves the working folder and prepares its folders.
    void setWorkingFolder(const QString &folder, bool inCloud);
    // Rescans the working folder into the records; forgetWritten empties the bytes last written or read.
    void refreshRecords(bool forgetWritten);

    QSettings &settings() const;
    const Clock &clock() const { return *clock_; }
    QString cloudRoot() const { return cloudRoot_; }

    // The names of the list files (an id and ".json") in a lists folder, in listing order.
    static QStringList listFileNames(const QString &listsFolder);
    void prepareFolders();
    void makeFolders(const QString &path) const;
    void migrateSingleList();
    void removeStaleTemporaries();
    // Journals the names a listing left out.
    void noteUnnamable(const QStringList &names) const;
    void note(const QString &message) const;
    QString localPath(const QString &name) const;
    // Writes the list at once, telling whether the file now holds it.
    bool write(const WishList &list);
    bool writeBytes(const QUuid &id, const QByteArray &bytes, bool mirror);
    // Hands the writer what save() or remove() asks for that list, with a new ticket.
    void ask(const QUuid &id, PendingList pending);
    // The writer's side of save() and remove(): does the latest ask for that id unless a later one follows.
    void writePending(const QUuid &id, quint64 ticket);
    void removeFile(const QUuid &id);
    void writeRecord(quint64 ticket);
    void sweepUnused(const QSet<QString> &keepingAlso);
    void enqueue(std::function<void()> task);
    QSet<QUuid> pendingIds() const;
    void quarantine(const QString &path, qint64 size);
    // Backups.
    bool lockBackups(QLockFile &exclusive) const;
    std::optional<qint64> secondsSince(const QString &path) const;
    bool writeBackup(const QString &to, const QString &working, const QStringList &listNames,
                     QString *error) const;
    void pruneBackups(const QString &backups) const;
    // False when stopped part way: a backup's copy ends at stopBackups().
    bool copyPictures(const QSet<QString> &names, const QString &fromImages, const QString &toImages,
                      bool stoppable = false) const;
    std::optional<std::vector<FileSystem::Entry>> backupListing(const QString &base) const;
    // Cloud folder.
    bool readFlag(const QString &key, bool absent) const;
    void writeFlag(const QString &key, bool value);
    std::optional<QString> usableICloudFolder();
    void adopt(const QString &cloudFolder);
    void copyOpenListAcross(const QString &from, const QString &to);
    bool finishSwitch();
    void copyNewer(const QString &from, const QString &to) const;
    // Change scan: what differs between a scan (with its picture count) and the records, which then
    // take the scan in, leaving out the lists in skipping and those the writer has still to do; no
    // file is read or written.
    Changes recordLook(const Scan &scan, int imageCount, QSet<QUuid> skipping);

    const QString localFolder_;
    const bool isScratch_;
    const bool mirrorsLegacyFile_;
    const QString cloudRoot_;
    std::shared_ptr<const Clock> clock_;
    std::atomic<bool> backupsStopped_{false};
    std::function<void(const QString &)> journal_;
    QSettings *settings_ = nullptr;

    // The working folder, read by worker threads while the GUI thread may move it.
    mutable std::mutex folderLock_;
    QString folder_;
    bool isInICloud_ = false;

    // Guards written_, known_, knownImageCount_ and the writer's asks, and nothing else; no file work
    // under it.
    mutable std::mutex lock_;
    std::map<QUuid, QByteArray> written_;
    std::map<QUuid, FileTime> known_;
    int knownImageCount_ = 0;
    std::map<QUuid, PendingList> pending_;
    std::optional<std::optional<QUuid>> pendingCurrent_; // the open-list record still to write
    quint64 currentTicket_ = 0;
    quint64 tickets_ = 0;

    // GUI thread only.
    std::function<void()> onChange_;
    std::unique_ptr<FolderWatcher> watcher_;
    std::vector<std::unique_ptr<FolderWatcher>> retiredWatchers_; // stopped, kept to the end

    // Last, so that it ends first.
    std::unique_ptr<SerialQueue> writer_;
};
