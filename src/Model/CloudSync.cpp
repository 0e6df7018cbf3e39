#include "Model/CloudSync.h"

#include "Model/ChangeScan.h"
#include "Model/ListCoding.h"
#include "Model/ListFiles.h"
#include "Model/StorageFolders.h"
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
    const QString probe =
        pathIn(folder, QStringLiteral(".essai-") + ListCoding::uuidText(QUuid::createUuid()) +
                           QStringLiteral(".nosync"));
    QFile file(probe);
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
                         QString cloudRoot, bool scratch, OpenList openList)
    : folders_(folders), files_(files), changes_(changes), settings_(settings), cloudRoot_(std::move(cloudRoot)),
      scratch_(scratch), openList_(std::move(openList))
{
}

bool CloudSync::readFlag(const QString &key, bool absent) const
{
    return settingsFlag(settings_.value(key)).value_or(absent);
}

void CloudSync::writeFlag(const QString &key, bool value)
{
    settings_.setValue(key, value);
    settings_.sync();
}

bool CloudSync::syncWanted() const
{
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

void CloudSync::adoptAtLaunch()
{
    if (scratch_ || !syncWanted())
        return;
    const std::optional<QString> cloud = usableFolder();
    if (!cloud)
        return;
    adoptOnceWritten(*cloud);
}

void CloudSync::adoptOnceWritten(const QString &cloudFolder)
{
    const bool copyAll = !syncMerged();
    const std::optional<QUuid> open = openList_();
    files_.afterWrites([this, cloudFolder, copyAll, open] { adopt(cloudFolder, copyAll, open); });
    files_.flush();
    if (copyAll)
        writeFlag(syncMergedKey, true);
}

void CloudSync::adopt(const QString &cloudFolder, bool copyAll, const std::optional<QUuid> &open)
{
    const QString previous = folders_.working();
    folders_.moveTo(cloudFolder, true);
    const QString current = folders_.working();
    if (copyAll) {
        copyNewer(pathIn(previous, listsName), pathIn(current, listsName));
        copyNewer(pathIn(previous, imagesName), pathIn(current, imagesName));
    }
    copyOpenListAcross(previous, current, open);
    folders_.note(QStringLiteral("synchro : iCloud Drive"));
}

// The open list must not vanish from the sheet: when only the previous folder holds its file, it
// comes along with its pictures.
void CloudSync::copyOpenListAcross(const QString &from, const QString &to, const std::optional<QUuid> &open) const
{
    if (!open)
        return;
    const QString name = ListCoding::uuidText(*open) + jsonSuffix;
    const QString source = pathIn(pathIn(from, listsName), name);
    const QString target = pathIn(pathIn(to, listsName), name);
    if (FileSystem::exists(target))
        return;
    if (FileSystem::kind(source) != FileSystem::Kind::regular)
        return;
    QString error;
    if (!FileSystem::copyRegular(source, target, &error)) {
        folders_.note(QStringLiteral("liste ouverte non copiée : ") + error);
        return;
    }
    const std::optional<QByteArray> bytes = FileSystem::readRegular(target, nullptr, ListCoding::Limits::fileBytes);
    const std::optional<WishList> list = bytes ? decodeList(*bytes, *open) : std::nullopt;
    if (!list)
        return;
    for (const QString &picture : picturesOf(*list)) {
        if (!ListCoding::isSafePictureName(picture))
            continue;
        const QString image = pathIn(pathIn(from, imagesName), picture);
        const QString copy = pathIn(pathIn(to, imagesName), picture);
        if (FileSystem::exists(copy) || FileSystem::kind(image) != FileSystem::Kind::regular)
            continue;
        if (!FileSystem::copyRegular(image, copy, &error))
            folders_.note(QStringLiteral("image non copiée : ") + error);
    }
}

bool CloudSync::useICloud(bool on)
{
    if (scratch_)
        return false;
    if (on) {
        if (folders_.isInCloud())
            return true;
        const std::optional<QString> cloud = usableFolder();
        if (!cloud)
            return false;
        writeFlag(syncWantedKey, true);
        adoptOnceWritten(*cloud);
        return finish();
    }
    writeFlag(syncWantedKey, false);
    if (!folders_.isInCloud())
        return true;
    files_.afterWrites([this] {
        const QString previous = folders_.working();
        folders_.moveTo(folders_.local(), false);
        copyNewer(pathIn(previous, listsName), folders_.localPath(listsName));
        copyNewer(pathIn(previous, imagesName), folders_.localPath(imagesName));
        folders_.note(QStringLiteral("synchro : désactivée"));
    });
    files_.flush();
    writeFlag(syncMergedKey, false);
    return finish();
}

bool CloudSync::finish()
{
    changes_.restart();
    changes_.restartWatcher();
    return true;
}

// Copies every regular, visible file of from whose date is later than that of the same name in to.
// Each copy replaces its target in one rename and keeps its source's date; links are never followed.
void CloudSync::copyNewer(const QString &from, const QString &to) const
{
    QString error;
    QStringList unnamable;
    const auto entries = FileSystem::list(from, true, &error, &unnamable);
    folders_.noteUnnamable(unnamable);
    if (!entries) {
        if (FileSystem::exists(from)) // there, but not a real folder
            folders_.note(QStringLiteral("dossier non copié : ") + error);
        return;
    }
    folders_.makeFolders(to);
    for (const FileSystem::Entry &entry : *entries) {
        if (entry.kind != FileSystem::Kind::regular)
            continue;
        const QString target = pathIn(to, entry.name);
        if (FileSystem::exists(target) &&
            entry.modified.value_or(FileSystem::distantPast) <= FileSystem::modificationTimeOrPast(target))
            continue;
        QString error;
        if (!FileSystem::copyRegular(pathIn(from, entry.name), target, &error))
            folders_.note(QStringLiteral("copie impossible : ") + entry.name + QStringLiteral(" (") + error +
                          QLatin1Char(')'));
    }
}
