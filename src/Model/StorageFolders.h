#pragma once

#include "Model/StorageFiles.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <mutex>

// Where storage works. The local folder always holds the open-list record, the backups, the
// unused-picture record and the quarantine copies; the working folder (the local folder, or the cloud
// folder while synchronisation is on) holds "listes" and "Découpages". Any thread may ask where things
// are; only the cloud switch moves the working folder.
class StorageFolders final {
public:
    // The local folder as given; when it is a link, the folder it leads to (the folders worked in must
    // be real ones).
    StorageFolders(const QString &localFolder, StorageFiles::Note note);

    QString local() const { return local_; }
    QString localPath(const QString &name) const;
    // The working folder, a copy taken under a lock.
    QString working() const;
    bool isInCloud() const;
    QString lists() const;  // working folder + "/listes"
    QString images() const; // working folder + "/Découpages"
    QString listPath(const QUuid &id) const;

    // Moves the working folder and prepares its folders.
    void moveTo(const QString &folder, bool inCloud);
    // Makes the local folder, "Découpages" and "listes" where missing.
    void prepare() const;
    // A folder that cannot be made is journaled; the file operations in it then fail on their own.
    void makeFolders(const QString &path) const;

    void note(const QString &message) const { note_(message); }
    // Journals the names a listing left out.
    void noteUnnamable(const QStringList &names) const;

private:
    const QString local_;
    const StorageFiles::Note note_;
    mutable std::mutex lock_;
    QString working_;
    bool inCloud_ = false;
};
