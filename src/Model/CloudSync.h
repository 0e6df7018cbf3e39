#pragma once

#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class ChangeScan;
class ListFiles;
class QSettings;
class StorageFolders;

// Moves the working folder into the sync client's folder ("iCloud Drive" in the interface) and back,
// copying the newer files across so that no list is left behind. The flags live in the settings:
// "synchroICloud" (wanted) and "synchroICloudFusionnee" (this machine's files were copied across).
class CloudSync final {
public:
    // The open list's id, read when a switch copies it across.
    using OpenList = std::function<std::optional<QUuid>()>;

    CloudSync(StorageFolders &folders, ListFiles &files, ChangeScan &changes, QSettings &settings,
                QString cloudRoot, bool scratch, OpenList openList);

    bool syncWanted() const;
    bool syncMerged() const;
    // The sync client's root exists and is a folder.
    bool hasICloudDrive() const;
    // At creation: the cloud folder becomes the working folder when it is wanted and usable.
    void adoptAtLaunch();
    // Switches the working folder; false in scratch mode and when switching on finds no usable folder.
    // GUI thread, which waits here for the disk: what was asked lands in the folder it was asked in,
    // then the writer copies the files across, and the new folder is read.
    bool useICloud(bool on);

private:
    bool readFlag(const QString &key, bool absent) const;
    void writeFlag(const QString &key, bool value);
    std::optional<QString> usableFolder();
    // Asks the writer to adopt the cloud folder once what was asked before is written, and waits for it.
    void adoptOnceWritten(const QString &cloudFolder);
    // Moves into the cloud folder, copying this machine's files when they were never copied; on the writer.
    void adopt(const QString &cloudFolder, bool copyAll, const std::optional<QUuid> &open);
    void copyOpenListAcross(const QString &from, const QString &to, const std::optional<QUuid> &open) const;
    void copyNewer(const QString &from, const QString &to) const;
    bool finish();

    StorageFolders &folders_;
    ListFiles &files_;
    ChangeScan &changes_;
    QSettings &settings_;
    const QString cloudRoot_;
    const bool scratch_;
    const OpenList openList_;
};
