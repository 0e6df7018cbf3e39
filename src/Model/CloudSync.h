#pragma once

#include "Model/FolderMerge.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class ChangeScan;
class Clock;
class ListFiles;
class QSettings;
class StorageFolders;

// Moves the working folder into the sync client's folder ("iCloud Drive" in the interface) and back,
// bringing the lists and pictures of the folder left across through the list files' owner (FolderMerge)
// so that nothing either holds is left behind. The flags live in the settings: "synchroICloud" (wanted)
// and "synchroICloudFusionnee" (this machine's files were brought across).
class CloudSync final {
public:
    // The open list's id, read when a switch copies it across.
    using OpenList = std::function<std::optional<QUuid>()>;
    // How a switch ended, true when the folder moved; one not made says why.
    struct Switched {
        enum class Why {
            made,
            noFolder,  // no usable cloud folder, or scratch mode
            notCarried // a list could not be carried: the switch was undone
        };
        Why why = Why::made;
        operator bool() const { return why == Why::made; } // read as "switched"
    };

    CloudSync(StorageFolders &folders, ListFiles &files, ChangeScan &changes, QSettings &settings,
              std::shared_ptr<const Clock> clock, QString cloudRoot, bool scratch, OpenList openList);

    bool syncWanted() const;
    bool syncMerged() const;
    // The sync client's root exists and is a folder.
    bool hasICloudDrive() const;
    // At launch: the cloud folder becomes the working folder when it is wanted and usable, on the writer
    // once what was asked before is done, and the working folder is taken as it is then
    // (ChangeScan::restart); meanwhile looks at the folder report nothing. done runs on the GUI thread.
    void adoptAtLaunch(std::function<void()> done);
    // Switches the working folder without keeping the GUI thread waiting: the writer does it once what
    // was asked before is written (so that it lands in the folder it was asked in), then done(switched)
    // runs on the GUI thread, switched false in scratch mode, when switching on finds no usable folder and
    // when a list could not be carried (the switch is then undone). Meanwhile looks at the folder report
    // nothing. GUI thread.
    void useICloud(bool on, std::function<void(Switched switched)> done);

private:
    bool readFlag(const QString &key, bool absent) const;
    void writeFlag(const QString &key, bool value);
    std::optional<QString> usableFolder();
    // Moves into the cloud folder, bringing this machine's files when they were never brought; writer.
    // Each gives whether it moved: a move that could not carry every list is undone.
    Switched adopt(bool carryAll, const std::optional<QUuid> &open);
    Switched leave();
    bool carried(int failed, const QString &previous, bool previousInCloud);

    StorageFolders &folders_;
    ListFiles &files_;
    ChangeScan &changes_;
    FolderMerge merge_;
    QSettings &settings_;
    const std::shared_ptr<const Clock> clock_;
    const QString cloudRoot_;
    const bool scratch_;
    const OpenList openList_;
};
