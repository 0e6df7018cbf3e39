#pragma once

#include "Model/Backups.h"
#include "Model/ChangeScan.h"
#include "Model/CloudSync.h"
#include "Model/KeptAside.h"
#include "Model/ListFiles.h"
#include "Model/ListShelves.h"
#include "Model/OpenListRecord.h"
#include "Model/PictureSweep.h"
#include "Model/StorageFolders.h"
#include "Platform/FileSystem.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <system_error>

class Clock;
class QSettings;
class SerialQueue;

// The application's file store: it makes its pieces on the folders it is given, and does their upkeep
// at creation (the folders made, a legacy "liste.json" migrated, the stale temporary files of
// interrupted saves removed) and the writing of cut-out pictures. The pieces:
// - StorageFolders: where the local and working folders are;
// - ListFiles: the one owner of the list files, with the writer every list write goes through and the
//   one read every list read goes through;
// - KeptAside: what was put in safety or set aside;
// - OpenListRecord ("etat.json"), ChangeScan (the folder watcher, the looks, conflict copies), Backups,
//   PictureSweep and CloudSync, each working through ListFiles.
// The open list's life with its files (ListKeeper) and the shell use the pieces directly.
// The writer is the storage's one queue, not only the lists': every list write, the open-list record,
// the sweep, restores and the cloud folder switch run on it in the order asked, so none of them sees
// another half done. Writes never keep the GUI thread waiting; ListFiles::flush() is the one wait.
class Storage final {
public:
    using FileTime = FileSystem::FileTime;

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

    // Makes the pieces on the local folder, which is the working folder until the cloud folder is adopted
    // (ListKeeper's launch); migrates a legacy "liste.json" and removes stale temporary files.
    Storage(Settings settings, Parts parts);
    ~Storage();
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    bool isScratch() const { return isScratch_; }
    StorageFolders &folders() { return folders_; }
    const StorageFolders &folders() const { return folders_; }
    ListFiles &files() { return files_; }
    const ListFiles &files() const { return files_; }
    const KeptAside &kept() const { return kept_; }
    OpenListRecord &record() { return record_; }
    const OpenListRecord &record() const { return record_; }
    ChangeScan &changes() { return changes_; }
    Backups &backups() { return backups_; }
    PictureSweep &sweep() { return sweep_; }
    CloudSync &cloud() { return cloud_; }
    const CloudSync &cloud() const { return cloud_; }

    // Writes a new picture file into "Découpages" and gives its name; any thread. Throws WriteError.
    QString saveImage(const QByteArray &data, const QString &fileExtension);

private:
    void migrateSingleList();
    void removeStaleTemporaries();

    const bool isScratch_;
    const std::shared_ptr<const Clock> clock_;
    const StorageFiles::Note note_;
    StorageFolders folders_;
    ListFiles files_;
    OpenListRecord record_;
    ChangeScan changes_;
    Backups backups_;
    PictureSweep sweep_;
    CloudSync cloud_;
    KeptAside kept_;
};
