/*
 * Moves the working folder between the local folder and the cloud one in three stages. The GUI
 * thread reads the flags and the open list and silences the looks; afterWrites then runs adopt or
 * leave on the writer, which points folders_ at the new folder and has merge_ carry the lists;
 * handBack returns to the GUI thread to write the flags, let looks resume, renew the watcher and
 * call done. A switch that was undone leaves the flags as they were.
 */
#include "Model/CloudSync.h"

#include "Model/ChangeScan.h"
#include "Model/ListCoding.h"
#include "Model/ListFiles.h"
#include "Model/StorageFolders.h"
#include "Platform/Clock.h"
#include "Support/SettingsFlag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

using namespace StorageFiles;

namespace {

const QString cloudFolderName = QStringLiteral("Hollyquill");
const QString syncWantedKey = QStringLiteral("synchroICloud");
const QString syncMergedKey = QStringLiteral("synchroICloudFusionnee");

// Writes and removes a small probe file in folder; the reason when that fails.
std::optional<QString> probeFailure(const QString &folder)
{
    // The fresh UUID, with NewOnly below, keeps the probe from overwriting an existing file;
    // iCloud Drive does not upload names ending in .nosync.
    const QString probe =
        pathIn(folder, QStringLiteral(".essai-") + ListCoding::uuidText(QUuid::createUuid()) +
                           QStringLiteral(".nosync"));
    QFile file(probe);
    // flush() pushes Qt's buffer out, so that a refused write shows here and not at close(). The
    // reason is read before close(), which clears it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write("ok", 2) != 2 || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        return reason;
    }
    file.close();
    if (!file.remove())
        return file.errorString();
    return std::nullopt;
}

} // namespace

CloudSync::CloudSync(StorageFolders &folders, ListFiles &files, ChangeScan &changes, QSettings &settings,
                     std::shared_ptr<const Clock> clock, QString cloudRoot, bool scratch, OpenList openList)
    : folders_(folders), files_(files), changes_(changes), merge_(folders, files), settings_(settings),
      clock_(std::move(clock)), cloudRoot_(std::move(cloudRoot)), scratch_(scratch), openList_(std::move(openList))
{
}

bool CloudSync::readFlag(const QString &key, bool absent) const
{
    return settingsFlag(settings_.value(key)).value_or(absent);
}

void CloudSync::writeFlag(const QString &key, bool value)
{
    settings_.setValue(key, value);
    // Stored at once: the order in which a switch writes its two flags counts if the program is
    // killed in between.
    settings_.sync();
}

bool CloudSync::syncWanted() const
{
    // Absent means yes: a machine where nobody chose moves to the cloud folder at launch when it
    // is usable.
    return readFlag(syncWantedKey, true);
}

bool CloudSync::syncMerged() const
{
    return readFlag(syncMergedKey, false);
}

bool CloudSync::hasICloudDrive() const
{
    return !cloudRoot_.isEmpty() && QFileInfo(cloudRoot_).isDir();
}

std::optional<QString> CloudSync::usableFolder()
{
    if (!hasICloudDrive())
        return std::nullopt;
    const QString cloud = QDir::cleanPath(pathIn(cloudRoot_, cloudFolderName));
    QString error;
    // A folder that exists may still refuse writes, hence the probe, run only once the folder is
    // there.
    std::optional<QString> failure;
    if (!FileSystem::makeFolders(cloud, &error))
        failure = error;
    else
        failure = probeFailure(cloud);
    if (failure) {
        folders_.note(QStringLiteral("synchro : iCloud Drive inaccessible (") + *failure + QLatin1Char(')'));
        return std::nullopt;
    }
    return cloud;
}

void CloudSync::adoptAtLaunch(std::function<void()> done)
{
    const bool wanted = !scratch_ && syncWanted();
    const bool carryAll = !syncMerged();
    const std::optional<QUuid> open = openList_();
    changes_.setMoving(true);
    files_.afterWrites([this, wanted, carryAll, open, done = std::move(done)]() mutable {
        const bool adopted = wanted && adopt(carryAll, open);
        // Also when nothing was adopted: looks need a starting state of whichever folder is in
        // use.
        changes_.restart();
        files_.handBack([this, adopted, carryAll, done = std::move(done)] {
            // Killed before this, the flag still reads false and the next launch carries
            // everything again.
            if (adopted && carryAll)
                writeFlag(syncMergedKey, true);
            changes_.setMoving(false);
            if (adopted)
                changes_.restartWatcher();
            done();
        });
    });
}

CloudSync::Switched CloudSync::adopt(bool carryAll, const std::optional<QUuid> &open)
{
    const std::optional<QString> cloud = usableFolder();
    if (!cloud)
        return {Switched::Why::noFolder};
    // Read before moveTo changes it. moveTo comes before the merge, which writes into whatever
    // folders_ then gives as the working folder.
    const QString previous = folders_.working();
    folders_.moveTo(*cloud, true);
    removeStaleTemporaries({folders_.lists(), folders_.images()}, clock_->now().toSecsSinceEpoch(),
                           [this](const QString &line) { folders_.note(line); });
    if (carryAll) {
        if (!carried(merge_.carryAll(previous), previous, false))
            return {Switched::Why::notCarried};
    } else if (open) { // the open list must not vanish from the sheet
        // Gives no result back: an open list that could not be copied does not undo the switch.
        merge_.carryOpenList(previous, *open);
    }
    folders_.note(QStringLiteral("synchro : iCloud Drive"));
    return {};
}

CloudSync::Switched CloudSync::leave()
{
    const QString previous = folders_.working();
    folders_.moveTo(folders_.local(), false);
    if (!carried(merge_.carryAll(previous), previous, true))
        return {Switched::Why::notCarried};
    folders_.note(QStringLiteral("synchro : désactivée"));
    return {};
}

// A switch that could not carry every list is undone: the working folder stays the one left, which is
// never changed, and nothing is hidden.
bool CloudSync::carried(int failed, const QString &previous, bool previousInCloud)
{
    if (failed == 0)
        return true;
    // With failed = 2, the working folder goes back to previous and the journal says 2. Lists
    // already written stay in the folder entered, where a later attempt compares them again.
    folders_.moveTo(previous, previousInCloud);
    folders_.note(QStringLiteral("synchro : ") + QString::number(failed) +
                  QStringLiteral(" liste(s) non déplacée(s), changement de dossier annulé"));
    return false;
}

void CloudSync::useICloud(bool on, std::function<void(Switched)> done)
{
    // Holds done by reference because it is called before useICloud returns; the inner lambda runs
    // later and so takes a copy.
    const auto atOnce = [this, &done](Switched switched) {
        files_.handBack([done, switched] { done(switched); });
    };
    if (scratch_)
        return atOnce({Switched::Why::noFolder});
    // Switching off while already local happens when launch found no usable cloud folder: the wish
    // is still stored as true, and must be cleared or the next launch would try again.
    if (on == folders_.isInCloud()) {
        if (!on)
            writeFlag(syncWantedKey, false); // nothing to carry back
        return atOnce({});
    }
    // Leaving carries everything each time and resets the merged flag, so the next switch on
    // carries everything too.
    const bool carryAll = !on || !syncMerged();
    const std::optional<QUuid> open = openList_();
    changes_.setMoving(true);
    files_.afterWrites([this, on, carryAll, open, done] {
        const Switched switched = on ? adopt(carryAll, open) : leave();
        // After an undone switch the folder is the former one, and what the last look saw of it
        // still holds.
        if (switched)
            changes_.restart();
        files_.handBack([this, on, switched, carryAll, done] {
            if (switched && on) {
                // Wanted before merged: killed between the two, the next launch adopts the cloud
                // folder and carries all lists again.
                writeFlag(syncWantedKey, true);
                if (carryAll)
                    writeFlag(syncMergedKey, true);
            } else if (switched) {
                // Only once the lists are back; killed between the two, the next launch carries them
                // all into the cloud folder again.
                writeFlag(syncMergedKey, false);
                writeFlag(syncWantedKey, false);
            }
            changes_.setMoving(false);
            if (switched)
                changes_.restartWatcher();
            done(switched);
        });
    });
}
