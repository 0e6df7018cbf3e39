#include "Model/Backups.h"

#include "Model/ListCoding.h"
#include "Model/StorageFolders.h"
#include "Platform/Clock.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QSysInfo>
#include <algorithm>

using namespace StorageFiles;

namespace {

bool isDayName(const QString &name)
{
    return name.size() == 10 && QDate::fromString(name, QStringLiteral("yyyy-MM-dd")).isValid();
}

const QString stoppedText = QStringLiteral("interrompue à la fermeture");

} // namespace

Backups::Backups(StorageFolders &folders, ListFiles &files, std::shared_ptr<const Clock> clock,
                 bool scratch)
    : folders_(folders), files_(files), clock_(std::move(clock)), scratch_(scratch)
{
}

QString Backups::dayName(const QDateTime &date)
{
    return QLocale::c().toString(date.toLocalTime().date(), QStringLiteral("yyyy-MM-dd"));
}

void Backups::backUpIfNeeded()
{
    if (scratch_ || stopped_)
        return;
    const QString backups = folders_.localPath(backupsName);
    const QString day = dayName(clock_->now());
    const QString dayFolder = pathIn(backups, day);
    if (FileSystem::exists(dayFolder))
        return;

    const QString working = folders_.working(); // one working folder for the whole backup
    const std::vector<ListFiles::Found> lists =
        files_.read(ListFiles::Query{std::nullopt, ListFiles::Contents::bytes, false}).lists;
    if (lists.empty())
        return;

    QLockFile exclusive(folders_.localPath(QStringLiteral(".sauvegarde.lock")));
    if (!lock(exclusive) || FileSystem::exists(dayFolder))
        return;

    const QString temp = pathIn(backups, QStringLiteral(".") + day + QStringLiteral("-en-cours"));
    QString error;
    if (!FileSystem::removeAll(temp) || !write(temp, working, lists, &error) ||
        !FileSystem::rename(temp, dayFolder, &error)) {
        if (!FileSystem::removeAll(temp) && error.isEmpty())
            error = QStringLiteral("dossier temporaire impossible à enlever");
        folders_.note(QStringLiteral("sauvegarde impossible : ") + error);
        return;
    }
    folders_.note(QStringLiteral("sauvegarde du jour : ") + QString::number(lists.size()) +
                  QStringLiteral(" liste(s)"));
    prune(backups);
}

// Another instance (or another call) backing up at the same time leaves this one out, and the journal
// says who holds the lock since when. A lock whose owner cannot be read is taken over once older than
// unownedLockSeconds (its maker was killed before writing in it), or at once when it is dated more than
// futureLockSeconds ahead (its date says nothing of its age). A lock that names its owner on this machine
// is never taken over here: QLockFile itself takes over one whose owner is gone. One of another machine
// sharing the folder is that machine's to judge until it has not changed for foreignLockSeconds: no
// backup takes that long. Without a local
// folder there is no lock to take: the steps of the backup then make the folders or say what is wrong.
bool Backups::lock(QLockFile &exclusive) const
{
    exclusive.setStaleLockTime(0); // a backup may run long: its owner, not the lock's age, decides
    if (!FileSystem::makeFolders(folders_.local()) || exclusive.tryLock(0) ||
        exclusive.error() != QLockFile::LockFailedError)
        return true;
    qint64 pid = 0;
    QString host, application;
    const bool owned = exclusive.getLockInfo(&pid, &host, &application);
    const std::optional<qint64> seconds = secondsSince(exclusive.fileName());
    const QString age = seconds ? QStringLiteral("depuis ") + QString::number(*seconds) + QStringLiteral(" s")
                                : QStringLiteral("âge inconnu");
    const QString owner = owned ? QStringLiteral("tenu par ") + application + QStringLiteral(" (pid ") +
                                      QString::number(pid) + QStringLiteral(", ") + host + QLatin1Char(')')
                                : QStringLiteral("sans propriétaire lisible");
    const auto takeOver = [&] { return exclusive.removeStaleLockFile() && exclusive.tryLock(0); };
    if (!owned && seconds && *seconds < -futureLockSeconds && takeOver()) {
        folders_.note(QStringLiteral("verrou de sauvegarde daté du futur repris (") + QString::number(-*seconds) +
                      QStringLiteral(" s d'avance, ") + owner + QLatin1Char(')'));
        return true;
    }
    if (!owned && seconds && *seconds >= unownedLockSeconds && takeOver()) {
        folders_.note(QStringLiteral("verrou de sauvegarde sans propriétaire repris (") + age + QLatin1Char(')'));
        return true;
    }
    if (owned && host != QSysInfo::machineHostName() && seconds && *seconds >= foreignLockSeconds && takeOver()) {
        folders_.note(QStringLiteral("verrou de sauvegarde d'une autre machine repris (") + owner +
                      QStringLiteral(", ") + age + QLatin1Char(')'));
        return true;
    }
    folders_.note(QStringLiteral("sauvegarde laissée : verrou ") + owner + QStringLiteral(", ") + age);
    return false;
}

// Whole seconds from the last change of what is at path to now; none when its date cannot be read.
std::optional<qint64> Backups::secondsSince(const QString &path) const
{
    const std::optional<FileSystem::FileTime> written = FileSystem::modificationTime(path);
    if (!written)
        return std::nullopt;
    return clock_->now().toSecsSinceEpoch() -
           std::chrono::floor<std::chrono::seconds>(*written).time_since_epoch().count();
}

// The lists and the pictures they use, into a new folder to. A list file that cannot be read is left
// out; one that does not decode is kept without its pictures.
bool Backups::write(const QString &to, const QString &working, const std::vector<ListFiles::Found> &lists,
                    QString *error) const
{
    const QString toLists = pathIn(to, listsName);
    const QString toImages = pathIn(to, imagesName);
    if (!FileSystem::makeFolders(toLists, error) || !FileSystem::makeFolders(toImages, error))
        return false;
    QSet<QString> pictures;
    for (const ListFiles::Found &found : lists) {
        if (stopped_) {
            *error = stoppedText;
            return false;
        }
        if (!found.bytes)
            continue;
        if (!FileSystem::writeAtomically(pathIn(toLists, ListCoding::uuidText(found.id) + jsonSuffix), *found.bytes,
                                         error))
            return false;
        if (const std::optional<WishList> list = decodeList(*found.bytes))
            pictures.unite(picturesOf(*list));
    }
    if (!copyPictures(pictures, pathIn(working, imagesName), toImages, note(), &stopped_)) {
        *error = stoppedText;
        return false;
    }
    return true;
}

StorageFiles::Note Backups::note() const
{
    return [this](const QString &line) { folders_.note(line); };
}

// Only day folders take part; whatever else is in "Sauvegardes" stays.
void Backups::prune(const QString &backups) const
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
    for (qsizetype i = kept; i < days.size(); ++i) {
        if (!FileSystem::removeAll(pathIn(backups, days[i])))
            folders_.note(QStringLiteral("ancienne sauvegarde impossible à enlever : ") + days[i]);
    }
}

// The entries of a backup's "listes", none when absent. A day folder or "listes" that is there but is
// not a real folder (a link) is refused: none, and the journal says why.
std::optional<std::vector<FileSystem::Entry>> Backups::listing(const QString &base) const
{
    QString error;
    if (FileSystem::exists(base) && !FileSystem::list(base, true, &error)) {
        folders_.note(QStringLiteral("sauvegarde non restaurée : ") + error);
        return std::nullopt;
    }
    const QString lists = pathIn(base, listsName);
    QStringList unnamable;
    auto entries = FileSystem::list(lists, true, &error, &unnamable);
    folders_.noteUnnamable(unnamable);
    if (!entries && FileSystem::exists(lists)) {
        folders_.note(QStringLiteral("sauvegarde non restaurée : ") + error);
        return std::nullopt;
    }
    return entries.value_or(std::vector<FileSystem::Entry>{});
}

int Backups::restore(const QString &from)
{
    QString base = QDir::cleanPath(from);
    if (QFileInfo(base).fileName() == listsName)
        base = QFileInfo(base).path();
    const QString lists = pathIn(base, listsName);
    const std::optional<std::vector<FileSystem::Entry>> entries = listing(base);
    if (!entries)
        return 0;
    int count = 0;
    for (const FileSystem::Entry &entry : *entries) {
        const std::optional<QString> baseName = jsonBaseName(entry.name);
        std::optional<WishList> read = baseName ? readListFile(pathIn(lists, entry.name)) : std::nullopt;
        if (!read)
            continue;
        WishList &list = *read;
        if (const std::optional<QUuid> id = listIdFromName(*baseName))
            list.id = *id;
        if (const std::optional<WishList> existing = files_.peek(list.id)) {
            if (*existing == list)
                continue;
            list.id = QUuid::createUuid();
        }
        // The pictures land before the list that uses them.
        files_.afterWrites([this, pictures = picturesOf(list), from = pathIn(base, imagesName)] {
            copyPictures(pictures, from, folders_.images(), note());
        });
        files_.save(list);
        ++count;
    }
    folders_.note(QStringLiteral("sauvegarde restaurée : ") + QString::number(count) + QStringLiteral(" liste(s)"));
    return count;
}
