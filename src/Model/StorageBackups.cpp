// Storage: the daily backups in "Sauvegardes" and restoring one.
#include "Model/ListCoding.h"
#include "Model/Storage.h"
#include "Model/StorageFiles.h"
#include "Platform/Clock.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <algorithm>

using namespace StorageFiles;

namespace {

bool isDayName(const QString &name)
{
    return name.size() == 10 && QDate::fromString(name, QStringLiteral("yyyy-MM-dd")).isValid();
}

// The pictures a list file uses; none when it cannot be decoded.
QSet<QString> picturesOf(const QByteArray &listFile)
{
    QSet<QString> pictures;
    try {
        for (const WishItem &item : ListCoding::decode(listFile).items)
            pictures.insert(item.imageFile);
    } catch (const ListCoding::DecodeError &) {
        // kept without its pictures
    }
    return pictures;
}

} // namespace

QString Storage::dayName(const QDateTime &date)
{
    return QLocale::c().toString(date.toLocalTime().date(), QStringLiteral("yyyy-MM-dd"));
}

void Storage::stopBackups()
{
    backupsStopped_ = true;
}

void Storage::backUpIfNeeded()
{
    if (isScratch_ || backupsStopped_)
        return;
    const QString backups = localPath(backupsName);
    const QString day = dayName(clock_->now());
    const QString dayFolder = pathIn(backups, day);
    if (FileSystem::exists(dayFolder))
        return;

    const QString working = folder(); // one working folder for the whole backup
    const QStringList kept = listFileNames(pathIn(working, listsName));
    if (kept.isEmpty())
        return;

    QLockFile exclusive(localPath(QStringLiteral(".sauvegarde.lock")));
    if (!lockBackups(exclusive) || FileSystem::exists(dayFolder))
        return;

    const QString temp = pathIn(backups, QStringLiteral(".") + day + QStringLiteral("-en-cours"));
    QString error;
    if (!FileSystem::removeAll(temp) || !writeBackup(temp, working, kept, &error) ||
        !FileSystem::rename(temp, dayFolder, &error)) {
        if (!FileSystem::removeAll(temp) && error.isEmpty())
            error = QStringLiteral("dossier temporaire impossible à enlever");
        note(QStringLiteral("sauvegarde impossible : ") + error);
        return;
    }
    note(QStringLiteral("sauvegarde du jour : ") + QString::number(kept.size()) +
         QStringLiteral(" liste(s)"));
    pruneBackups(backups);
}

// Another instance (or another call) backing up at the same time leaves this one out, and the journal
// says who holds the lock since when. A lock whose owner cannot be read is taken over once older than
// unownedLockSeconds: its maker was killed before writing in it. Without a local folder there is no lock
// to take: the steps of the backup then make the folders or say what is wrong.
bool Storage::lockBackups(QLockFile &exclusive) const
{
    exclusive.setStaleLockTime(0); // a backup may run long: its owner, not the lock's age, decides
    if (!FileSystem::makeFolders(localFolder_) || exclusive.tryLock(0) ||
        exclusive.error() != QLockFile::LockFailedError)
        return true;
    qint64 pid = 0;
    QString host, application;
    const bool owned = exclusive.getLockInfo(&pid, &host, &application);
    const std::optional<qint64> seconds = secondsSince(exclusive.fileName());
    const QString age = seconds ? QStringLiteral("depuis ") + QString::number(*seconds) + QStringLiteral(" s")
                                : QStringLiteral("âge inconnu");
    if (!owned && seconds && *seconds >= unownedLockSeconds && exclusive.removeStaleLockFile() &&
        exclusive.tryLock(0)) {
        note(QStringLiteral("verrou de sauvegarde sans propriétaire repris (") + age + QLatin1Char(')'));
        return true;
    }
    const QString owner = owned ? QStringLiteral("tenu par ") + application + QStringLiteral(" (pid ") +
                                      QString::number(pid) + QStringLiteral(", ") + host + QLatin1Char(')')
                                : QStringLiteral("sans propriétaire lisible");
    note(QStringLiteral("sauvegarde laissée : verrou ") + owner + QStringLiteral(", ") + age);
    return false;
}

// Whole seconds from the last change of what is at path to now; none when its date cannot be read.
std::optional<qint64> Storage::secondsSince(const QString &path) const
{
    const std::optional<FileTime> written = FileSystem::modificationTime(path);
    if (!written)
        return std::nullopt;
    return clock_->now().toSecsSinceEpoch() -
           std::chrono::floor<std::chrono::seconds>(*written).time_since_epoch().count();
}

// The named list files of the working folder and the pictures they use, into a new folder to.
bool Storage::writeBackup(const QString &to, const QString &working, const QStringList &listNames,
                          QString *error) const
{
    const QString toLists = pathIn(to, listsName);
    const QString toImages = pathIn(to, imagesName);
    if (!FileSystem::makeFolders(toLists, error) || !FileSystem::makeFolders(toImages, error))
        return false;
    const QString lists = pathIn(working, listsName);
    QSet<QString> pictures;
    for (const QString &name : listNames) {
        if (backupsStopped_) {
            *error = QStringLiteral("interrompue à la fermeture");
            return false;
        }
        const std::optional<QByteArray> bytes = FileSystem::readRegular(pathIn(lists, name));
        if (!bytes)
            continue;
        if (!FileSystem::writeAtomically(pathIn(toLists, name), *bytes, error))
            return false;
        pictures.unite(picturesOf(*bytes));
    }
    if (!copyPictures(pictures, pathIn(working, imagesName), toImages, true)) {
        *error = QStringLiteral("interrompue à la fermeture");
        return false;
    }
    return true;
}

// Only day folders take part; whatever else is in "Sauvegardes" stays.
void Storage::pruneBackups(const QString &backups) const
{
    const auto entries = FileSystem::list(backups);
    if (!entries)
        return;
    QStringList days;
    for (const FileSystem::Entry &entry : *entries) {
        if (isDayName(entry.name))
            days.append(entry.name);
    }
    std::sort(days.begin(), days.end(), std::greater<>());
    for (qsizetype i = backupsKept; i < days.size(); ++i) {
        if (!FileSystem::removeAll(pathIn(backups, days[i])))
            note(QStringLiteral("ancienne sauvegarde impossible à enlever : ") + days[i]);
    }
}

// Each safe picture name missing from toImages, copied from fromImages when a regular file is there.
bool Storage::copyPictures(const QSet<QString> &names, const QString &fromImages, const QString &toImages,
                           bool stoppable) const
{
    for (const QString &name : names) {
        if (stoppable && backupsStopped_)
            return false;
        if (!ListCoding::isSafePictureName(name))
            continue;
        const QString source = pathIn(fromImages, name);
        const QString target = pathIn(toImages, name);
        if (FileSystem::exists(target) || FileSystem::kind(source) != FileSystem::Kind::regular)
            continue;
        QString error;
        if (!FileSystem::copyRegular(source, target, &error))
            note(QStringLiteral("image non copiée : ") + error);
    }
    return true;
}

// The entries of a backup's "listes", none when absent. A day folder or "listes" that is there but is
// not a real folder (a link) is refused: none, and the journal says why.
std::optional<std::vector<FileSystem::Entry>> Storage::backupListing(const QString &base) const
{
    QString error;
    if (FileSystem::exists(base) && !FileSystem::list(base, true, &error)) {
        note(QStringLiteral("sauvegarde non restaurée : ") + error);
        return std::nullopt;
    }
    const QString lists = pathIn(base, listsName);
    QStringList unnamable;
    auto entries = FileSystem::list(lists, true, &error, &unnamable);
    noteUnnamable(unnamable);
    if (!entries && FileSystem::exists(lists)) {
        note(QStringLiteral("sauvegarde non restaurée : ") + error);
        return std::nullopt;
    }
    return entries.value_or(std::vector<FileSystem::Entry>{});
}

int Storage::restoreBackup(const QString &from)
{
    QString base = QDir::cleanPath(from);
    if (QFileInfo(base).fileName() == listsName)
        base = QFileInfo(base).path();
    const QString lists = pathIn(base, listsName);
    const std::optional<std::vector<FileSystem::Entry>> entries = backupListing(base);
    if (!entries)
        return 0;
    int count = 0;
    for (const FileSystem::Entry &entry : *entries) {
        const std::optional<QString> baseName = jsonBaseName(entry.name);
        if (!baseName)
            continue;
        std::optional<WishList> read = readListFile(pathIn(lists, entry.name));
        if (!read)
            continue;
        WishList &list = *read;
        if (const std::optional<QUuid> id = listIdFromName(*baseName))
            list.id = *id;
        if (const std::optional<WishList> existing = load(list.id)) {
            if (*existing == list)
                continue;
            list.id = QUuid::createUuid();
        }
        QSet<QString> pictures;
        for (const WishItem &item : list.items)
            pictures.insert(item.imageFile);
        copyPictures(pictures, pathIn(base, imagesName), imagesFolder());
        save(list);
        ++count;
    }
    note(QStringLiteral("sauvegarde restaurée : ") + QString::number(count) + QStringLiteral(" liste(s)"));
    return count;
}
