#include "Model/Storage.h"

#include "Support/Journal.h"
#include "Model/ListCoding.h"
#include "Model/StorageFiles.h"
#include "Platform/Clock.h"
#include "Platform/FolderWatcher.h"
#include "Support/SerialQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace StorageFiles;

namespace {

// The local folder as an absolute path; when the user made it a link, the folder it leads to, since
// the folders worked in must be real ones.
QString resolvedLocalFolder(const QString &folder)
{
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (FileSystem::kind(absolute) != FileSystem::Kind::link)
        return absolute;
    const QString target = QFileInfo(absolute).canonicalFilePath();
    return target.isEmpty() ? absolute : target;
}

} // namespace

// ---- Creation ------------------------------------------------------------------------------------

Storage::Storage(Configuration configuration)
    : localFolder_(resolvedLocalFolder(configuration.localFolder)),
      isScratch_(configuration.scratch), mirrorsLegacyFile_(configuration.scratch),
      cloudRoot_(configuration.cloudRoot),
      clock_(std::move(configuration.clock)), journal_(std::move(configuration.journal)),
      settings_(configuration.settings), writer_(std::make_unique<SerialQueue>())
{
    Q_ASSERT(clock_ && settings_);
    folder_ = localFolder_;
    prepareFolders();
    migrateSingleList();
    flush(); // the migrated list goes into the local folder, whatever the working folder becomes
    if (!isScratch_ && syncWanted()) {
        if (const std::optional<QString> cloud = usableICloudFolder())
            adopt(*cloud);
    }
    removeStaleTemporaries();
    refreshRecords(false);
}

Storage::~Storage()
{
    flush();
}

// ---- The writer ----------------------------------------------------------------------------------

void Storage::enqueue(std::function<void()> task)
{
    writer_->post(std::move(task));
}

void Storage::flush()
{
    writer_->wait();
}

QSet<QUuid> Storage::pendingIds() const
{
    std::lock_guard guard(lock_);
    QSet<QUuid> ids;
    for (const auto &entry : pending_)
        ids.insert(entry.first);
    return ids;
}

void Storage::prepareFolders()
{
    makeFolders(localFolder_);
    makeFolders(imagesFolder());
    makeFolders(listsFolder());
}

// A folder that cannot be made is journaled; the file operations in it then fail on their own.
void Storage::makeFolders(const QString &path) const
{
    QString error;
    if (!FileSystem::makeFolders(path, &error))
        note(QStringLiteral("dossier impossible à créer : ") + error);
}

void Storage::migrateSingleList()
{
    if (listCount() > 0)
        return;
    const QString legacy = localPath(legacyName);
    if (!FileSystem::exists(legacy))
        return;
    const std::optional<WishList> list = readListFile(legacy);
    if (!list)
        return;
    save(*list);
    setCurrentID(list->id);
    QString error;
    if (!FileSystem::rename(legacy, localPath(migratedName), &error))
        note(QStringLiteral("ancienne liste non renommée : ") + error);
}

// The saves of a process killed while writing leave their temporary file beside the target.
void Storage::removeStaleTemporaries()
{
    const FileTime before =
        FileTime(std::chrono::seconds(clock_->now().toSecsSinceEpoch() - staleTemporarySeconds));
    QStringList folders{localFolder_, localPath(listsName), localPath(imagesName)};
    if (folder() != localFolder_)
        folders << listsFolder() << imagesFolder();
    int removed = 0;
    for (const QString &f : folders)
        removed += FileSystem::removeTemporaries(f, before);
    if (removed > 0)
        note(QStringLiteral("fichiers temporaires abandonnés enlevés : ") + QString::number(removed));
}

void Storage::noteUnnamable(const QStringList &names) const
{
    for (const QString &name : names)
        note(QStringLiteral("nom de fichier illisible ignoré : ") + name);
}

void Storage::refreshRecords(bool forgetWritten)
{
    const Scan scan = scanLists();
    const int count = countImages();
    std::lock_guard guard(lock_);
    if (forgetWritten)
        written_.clear();
    known_ = scan.lists;
    knownImageCount_ = count;
}

void Storage::setWorkingFolder(const QString &folder, bool inCloud)
{
    {
        std::lock_guard guard(folderLock_);
        folder_ = QDir::cleanPath(folder);
        isInICloud_ = inCloud;
    }
    prepareFolders();
}

void Storage::note(const QString &message) const
{
    if (journal_)
        journal_(message);
    else
        Journal::note([&] { return message; });
}

QSettings &Storage::settings() const
{
    return *settings_;
}

// ---- Folders -------------------------------------------------------------------------------------

QString Storage::folder() const
{
    std::lock_guard guard(folderLock_);
    return folder_;
}

bool Storage::isInICloud() const
{
    std::lock_guard guard(folderLock_);
    return isInICloud_;
}

QString Storage::listsFolder() const
{
    return pathIn(folder(), listsName);
}

QString Storage::imagesFolder() const
{
    return pathIn(folder(), imagesName);
}

QString Storage::listPath(const QUuid &id) const
{
    return pathIn(listsFolder(), ListCoding::uuidText(id) + jsonSuffix);
}

QString Storage::localPath(const QString &name) const
{
    return pathIn(localFolder_, name);
}

std::optional<QUuid> Storage::listIdFromName(const QString &baseName)
{
    const std::optional<QUuid> id = ListCoding::parseUuid(baseName);
    if (!id || ListCoding::uuidText(*id) != baseName)
        return std::nullopt;
    return id;
}

Storage::FileTime Storage::modificationDate(const QString &path)
{
    return FileSystem::modificationTimeOrPast(path);
}

// ---- Records -------------------------------------------------------------------------------------

std::optional<Storage::FileTime> Storage::knownDate(const QUuid &id) const
{
    std::lock_guard guard(lock_);
    const auto found = known_.find(id);
    if (found == known_.end())
        return std::nullopt;
    return found->second;
}

std::map<QUuid, Storage::FileTime> Storage::knownDates() const
{
    std::lock_guard guard(lock_);
    return known_;
}

int Storage::knownImageCount() const
{
    std::lock_guard guard(lock_);
    return knownImageCount_;
}
