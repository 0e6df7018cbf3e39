/*
 * Builds the storage's pieces in dependency order, does the upkeep due at start, and writes
 * cut-out pictures. The constructor prepares the folders, migrates a single-list file, flushes,
 * clears stale temporaries and then restarts the change scan. Later work goes through the pieces
 * themselves, apart from saveImage.
 */
#include "Model/Storage.h"

#include <cerrno>

#include "Model/ListCoding.h"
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

// Members are initialised in the order the header declares them, whatever the order here. note_,
// folders_ and files_ must stay ahead of the pieces that receive them.
Storage::Storage(Settings settings, Parts parts)
    : isScratch_(settings.scratch), clock_(std::move(parts.clock)), note_(noteFor(std::move(parts.journal))),
      folders_(settings.localFolder, note_), files_(folders_, note_, clock_, *parts.writer),
      record_(folders_, files_),
      changes_(
          folders_, files_,
          [this](const QUuid &id, ListFiles::Incoming incoming, ListFiles::Then then) {
              // The open list is looked up at each call, so the flag follows a change of list; it
              // is true only for the open list of a scratch storage.
              files_.bringIn(id, std::move(incoming), isScratch_ && record_.current() == id, std::move(then));
          },
          settings.changeDelayMs),
      backups_(folders_, files_, clock_, isScratch_), sweep_(folders_, files_, clock_),
      cloud_(folders_, files_, changes_, *parts.settings, clock_, settings.cloudRoot, isScratch_,
             [this] { return record_.current(); }),
      kept_(folders_, note_, clock_)
{
    Q_ASSERT(clock_ && parts.settings && parts.writer);
    folders_.prepare();
    migrateSingleList();
    files_.flush(); // the migrated list goes into the local folder, whatever the working folder becomes
    removeStaleTemporaries();
    changes_.restart();
}

Storage::~Storage()
{
    files_.flush(); // what the writer runs for the pieces ends before they do
}

QString Storage::saveImage(const QByteArray &data, const QString &fileExtension)
{
    const QString name = ListCoding::uuidText(QUuid::createUuid()) + QLatin1Char('.') + fileExtension;
    // Checked before anything is written. An empty extension is refused separately, as the name
    // would end in a bare dot.
    if (!ListCoding::isSafePictureName(name) || fileExtension.isEmpty())
        throw WriteError(EINVAL, FileSystem::errorText(EINVAL));
    FileSystem::Error error;
    if (!FileSystem::writeAtomically(pathIn(folders_.images(), name), data, &error))
        throw WriteError(error.code, error.text);
    // Reached only once the file is written; a failure has thrown by then.
    changes_.pictureWritten();
    return name;
}

void Storage::migrateSingleList()
{
    // Any list already present rules the migration out, so a legacy file whose renaming failed is
    // not imported again beside its saved copy.
    if (files_.count() > 0)
        return;
    const QString legacy = folders_.localPath(legacyName);
    if (!FileSystem::exists(legacy))
        return;
    const std::optional<WishList> list = readListFile(legacy);
    // An unreadable legacy file stays where it is, under its old name.
    if (!list)
        return;
    files_.save(*list);
    record_.set(list->id);
    QString error;
    if (!FileSystem::rename(legacy, folders_.localPath(migratedName), &error))
        note_(QStringLiteral("ancienne liste non renommée : ") + error);
}

// The saves of a process killed while writing leave their temporary file beside the target (the cloud
// folder's are removed as it is adopted).
void Storage::removeStaleTemporaries()
{
    // The qualifier is needed: inside the class the plain name finds this method, not the function
    // in StorageFiles.
    StorageFiles::removeStaleTemporaries(
        {folders_.local(), folders_.localPath(listsName), folders_.localPath(imagesName)},
        clock_->now().toSecsSinceEpoch(), note_);
}
