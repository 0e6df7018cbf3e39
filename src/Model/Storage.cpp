#include "Model/Storage.h"

#include <cerrno>

#include "Model/Backups.h"
#include "Model/CloudSync.h"
#include "Model/ListCoding.h"
#include "Model/OpenListRecord.h"
#include "Model/PictureSweep.h"
#include "Platform/Clock.h"
#include "Support/Journal.h"

using namespace StorageFiles;

namespace {

Note noteFor(std::function<void(const QString &)> journal)
{
    if (journal)
        return journal;
    return [](const QString &message) { Journal::note([&] { return message; }); };
}

} // namespace

const qint64 Storage::unusedGraceSeconds = PictureSweep::graceSeconds;

Storage::Storage(Settings settings, Parts parts)
    : isScratch_(settings.scratch), clock_(std::move(parts.clock)), note_(noteFor(std::move(parts.journal))),
      folders_(settings.localFolder, note_), files_(folders_, note_, clock_, *parts.writer),
      record_(std::make_unique<OpenListRecord>(folders_, files_)),
      changes_(
          folders_, files_,
          [this](const QUuid &id, ListFiles::Incoming incoming, ListFiles::Then then) {
              files_.bringIn(id, std::move(incoming), isScratch_ && currentID() == id, std::move(then));
          },
          settings.changeDelayMs),
      backups_(std::make_unique<Backups>(
          folders_, files_, [this](const WishList &list) { save(list); }, clock_, isScratch_)),
      sweep_(std::make_unique<PictureSweep>(folders_, files_, clock_)),
      cloud_(std::make_unique<CloudSync>(folders_, files_, changes_, *parts.settings, settings.cloudRoot, isScratch_,
                                         [this] { return currentID(); })),
      kept_(folders_, note_, clock_)
{
    Q_ASSERT(clock_ && parts.settings && parts.writer);
    folders_.prepare();
    migrateSingleList();
    flush(); // the migrated list goes into the local folder, whatever the working folder becomes
    cloud_->adoptAtLaunch();
    removeStaleTemporaries();
    changes_.restart();
}

Storage::~Storage()
{
    files_.flush(); // what the writer runs for the pieces ends before they do
}

void Storage::save(const WishList &list)
{
    files_.save(list, isScratch_ && currentID() == list.id);
}

void Storage::save(const WishList &list, ListFiles::Then then)
{
    files_.save(list, isScratch_ && currentID() == list.id, std::move(then));
}

void Storage::remove(const QUuid &id)
{
    files_.remove(id);
    if (currentID() == id)
        setCurrentID(std::nullopt);
}

void Storage::whenWritten(std::function<void()> onGui)
{
    files_.afterWrites([this, onGui = std::move(onGui)]() mutable { files_.handBack(std::move(onGui)); });
}

void Storage::readKept(const QString &file, const QUuid &open, KeptRead onRead)
{
    files_.afterWrites([this, file, open, onRead = std::move(onRead)] {
        std::optional<KeptAside::Version> kept = kept_.read(file);
        std::optional<WishList> itsList;
        if (kept && kept->list.id != open)
            itsList = files_.peek(kept->list.id);
        files_.handBack([onRead, kept = std::move(kept), itsList = std::move(itsList)]() mutable {
            onRead(std::move(kept), std::move(itsList));
        });
    });
}

std::optional<QUuid> Storage::currentID() const
{
    return record_->current();
}

void Storage::setCurrentID(const std::optional<QUuid> &id)
{
    record_->set(id);
}

void Storage::backUpIfNeeded()
{
    backups_->backUpIfNeeded();
}

void Storage::stopBackups()
{
    backups_->stop();
}

int Storage::restoreBackup(const QString &from)
{
    return backups_->restore(from);
}

QString Storage::dayName(const QDateTime &date)
{
    return Backups::dayName(date);
}

void Storage::collectGarbage(const QSet<QString> &keepingAlso)
{
    sweep_->collectGarbage(keepingAlso);
}

bool Storage::syncWanted() const
{
    return cloud_->syncWanted();
}

bool Storage::syncMerged() const
{
    return cloud_->syncMerged();
}

bool Storage::hasICloudDrive() const
{
    return cloud_->hasICloudDrive();
}

void Storage::useICloud(bool on, std::function<void(Switched switched)> done)
{
    cloud_->useICloud(on, std::move(done));
}

QString Storage::saveImage(const QByteArray &data, const QString &fileExtension)
{
    const QString name = ListCoding::uuidText(QUuid::createUuid()) + QLatin1Char('.') + fileExtension;
    if (!ListCoding::isSafePictureName(name) || fileExtension.isEmpty())
        throw WriteError(EINVAL, FileSystem::errorText(EINVAL));
    FileSystem::Error error;
    if (!FileSystem::writeAtomically(pathIn(imagesFolder(), name), data, &error))
        throw WriteError(error.code, error.text);
    changes_.pictureWritten();
    return name;
}

void Storage::migrateSingleList()
{
    if (listCount() > 0)
        return;
    const QString legacy = folders_.localPath(legacyName);
    if (!FileSystem::exists(legacy))
        return;
    const std::optional<WishList> list = readListFile(legacy);
    if (!list)
        return;
    save(*list);
    setCurrentID(list->id);
    QString error;
    if (!FileSystem::rename(legacy, folders_.localPath(migratedName), &error))
        note_(QStringLiteral("ancienne liste non renommée : ") + error);
}

// The saves of a process killed while writing leave their temporary file beside the target.
void Storage::removeStaleTemporaries()
{
    const FileTime before =
        FileTime(std::chrono::seconds(clock_->now().toSecsSinceEpoch() - staleTemporarySeconds));
    QStringList places{folders_.local(), folders_.localPath(listsName), folders_.localPath(imagesName)};
    if (folder() != localFolder())
        places << listsFolder() << imagesFolder();
    int removed = 0;
    for (const QString &place : places)
        removed += FileSystem::removeTemporaries(place, before);
    if (removed > 0)
        note_(QStringLiteral("fichiers temporaires abandonnés enlevés : ") + QString::number(removed));
}
