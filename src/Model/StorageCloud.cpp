// Storage: switching the working folder into the cloud folder and back.
#include "Model/ListCoding.h"
#include "Model/Storage.h"
#include "Model/StorageFiles.h"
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
    // The random id keeps the name from meeting an existing file, which NewOnly would refuse to
    // open.
    const QString probe =
        pathIn(folder, QStringLiteral(".essai-") + ListCoding::uuidText(QUuid::createUuid()) +
                           QStringLiteral(".nosync"));
    QFile file(probe);
    // The flush pushes Qt's buffer out, so that a folder which accepts the file but not its
    // content fails here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write("ok", 2) != 2 || !file.flush()) {
        // Taken before close(), which can reset the file's error state.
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

// The value stored under key, or absent when settingsFlag() makes no flag of what is there.
bool Storage::readFlag(const QString &key, bool absent) const
{
    return settingsFlag(settings_->value(key)).value_or(absent);
}

void Storage::writeFlag(const QString &key, bool value)
{
    settings_->setValue(key, value);
    settings_->sync();
}

bool Storage::syncWanted() const
{
    // Synchronisation counts as wanted until useICloud(false) has stored the opposite.
    return readFlag(syncWantedKey, true);
}

bool Storage::syncMerged() const
{
    return readFlag(syncMergedKey, false);
}

// An empty root means no cloud folder is known; it is tested first because only a real path is
// worth asking the disk about.
bool Storage::hasICloudDrive() const
{
    return !cloudRoot_.isEmpty() && QFileInfo(cloudRoot_).isDir();
}

// The cloud folder, created if needed and proved writable by a probe file, or none with the reason
// journaled. Nothing is switched here, so a failure leaves the working folder as it was.
std::optional<QString> Storage::usableICloudFolder()
{
    if (!hasICloudDrive())
        return std::nullopt;
    const QString cloud = QDir::cleanPath(pathIn(cloudRoot_, cloudFolderName));
    QString error;
    std::optional<QString> failure;
    if (!FileSystem::makeFolders(cloud, &error))
        failure = error;
    else
        failure = probeFailure(cloud);
    if (failure) {
        note(QStringLiteral("synchro : iCloud Drive inaccessible (") + *failure + QLatin1Char(')'));
        return std::nullopt;
    }
    return cloud;
}

// Moves the working folder into the cloud. The first time, it merges the previous folder's lists
// and pictures into it; once syncMerged() is true, only the open list is brought along.
void Storage::adopt(const QString &cloudFolder)
{
    // Read before the move, because folder() gives the new place afterwards.
    const QString previous = folder();
    setWorkingFolder(cloudFolder, true);
    const QString current = folder();
    if (!syncMerged()) {
        copyNewer(pathIn(previous, listsName), pathIn(current, listsName));
        copyNewer(pathIn(previous, imagesName), pathIn(current, imagesName));
        // Set after the copying, so an interruption part way leaves the flag false and the merge
        // is done again at the next adoption.
        writeFlag(syncMergedKey, true);
    }
    copyOpenListAcross(previous, current);
    note(QStringLiteral("synchro : iCloud Drive"));
}

// The open list must not vanish from the sheet: when only the previous folder holds its file, it
// comes along with its pictures.
void Storage::copyOpenListAcross(const QString &from, const QString &to)
{
    const std::optional<QUuid> id = currentID();
    if (!id)
        return;
    const QString name = ListCoding::uuidText(*id) + jsonSuffix;
    const QString source = pathIn(pathIn(from, listsName), name);
    const QString target = pathIn(pathIn(to, listsName), name);
    // A file already in the new folder wins, whatever its date. After a full merge this is the
    // usual way out.
    if (FileSystem::exists(target))
        return;
    const std::optional<QByteArray> bytes = FileSystem::readRegular(source);
    if (!bytes)
        return;
    QString error;
    if (!FileSystem::copyRegular(source, target, &error)) {
        note(QStringLiteral("liste ouverte non copiée : ") + error);
        return;
    }
    QSet<QString> pictures;
    // The list file has already been copied at this point; when it cannot be decoded, only its
    // pictures stay behind, as their names are unknown.
    try {
        for (const WishItem &item : ListCoding::decode(*bytes, *id).items)
            pictures.insert(item.imageFile);
    } catch (const ListCoding::DecodeError &) {
        return;
    }
    copyPictures(pictures, pathIn(from, imagesName), pathIn(to, imagesName));
}

// Returns true when storage ends in the folder asked for, and false for scratch storage or when
// the cloud folder cannot be used.
bool Storage::useICloud(bool on)
{
    if (isScratch_)
        return false;
    flush(); // what was asked goes into the folder it was asked in
    if (on) {
        if (isInICloud())
            return true;
        const std::optional<QString> cloud = usableICloudFolder();
        if (!cloud)
            return false;
        // Stored only once the cloud folder has proved usable, so a failed attempt leaves the
        // earlier choice in place.
        writeFlag(syncWantedKey, true);
        adopt(*cloud);
        return finishSwitch();
    }
    // Stored even when the working folder is already local, because a missing flag reads as true.
    writeFlag(syncWantedKey, false);
    if (!isInICloud())
        return true;
    const QString previous = folder();
    setWorkingFolder(localFolder_, false);
    // Lists and pictures come back where the cloud holds a later version; the cloud's own files
    // stay where they are.
    copyNewer(pathIn(previous, listsName), localPath(listsName));
    copyNewer(pathIn(previous, imagesName), localPath(imagesName));
    // Local files may change while synchronisation is off, so the next switch on has to merge the
    // two folders again.
    writeFlag(syncMergedKey, false);
    note(QStringLiteral("synchro : désactivée"));
    return finishSwitch();
}

// The last step of both directions, run once the files are in place: the records and the watcher
// still refer to the previous folder until then.
bool Storage::finishSwitch()
{
    refreshRecords(true);
    restartWatcher();
    return true;
}

// Copies every regular, visible file of from whose date is later than that of the same name in to.
// Each copy replaces its target in one rename and keeps its source's date; links are never followed.
void Storage::copyNewer(const QString &from, const QString &to) const
{
    QString error;
    QStringList unnamable;
    const auto entries = FileSystem::list(from, true, &error, &unnamable);
    noteUnnamable(unnamable);
    if (!entries) {
        // A missing source folder is normal and passes in silence; only one that exists but cannot
        // be listed is journaled.
        if (FileSystem::exists(from)) // there, but not a real folder
            note(QStringLiteral("dossier non copié : ") + error);
        return;
    }
    makeFolders(to);
    for (const FileSystem::Entry &entry : *entries) {
        if (entry.kind != FileSystem::Kind::regular)
            continue;
        const QString target = pathIn(to, entry.name);
        // Equal dates mean nothing to copy, and since copies keep their source's date, a second
        // run skips what the first one copied. A source dated 8 replaces a target dated 5, but not
        // one dated 8 or 9. An undated source counts as distantPast.
        if (FileSystem::exists(target) &&
            entry.modified.value_or(FileSystem::distantPast) <= modificationDate(target))
            continue;
        QString error;
        if (!FileSystem::copyRegular(pathIn(from, entry.name), target, &error))
            note(QStringLiteral("copie impossible : ") + entry.name + QStringLiteral(" (") + error +
                 QLatin1Char(')'));
    }
}
