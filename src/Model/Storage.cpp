#include "Model/Storage.h"

#include "App/Journal.h"
#include "Model/ListCoding.h"
#include "Platform/Clock.h"
#include "Platform/CloudFolder.h"
#include "Platform/FolderWatcher.h"
#include "Support/SettingsFlag.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLockFile>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace {

const QString listsName = QStringLiteral("listes");
const QString imagesName = QStringLiteral("Découpages");
const QString recordName = QStringLiteral("etat.json");
const QString legacyName = QStringLiteral("liste.json");
const QString migratedName = QStringLiteral("liste-avant-mes-listes.json");
const QString unusedName = QStringLiteral("decoupages-inutilises.json");
const QString backupsName = QStringLiteral("Sauvegardes");
const QString openListKey = QStringLiteral("listeOuverte");
const QString jsonSuffix = QStringLiteral(".json");
const QString cloudFolderName = QStringLiteral("Hollyquill");
const QString syncWantedKey = QStringLiteral("synchroICloud");
const QString syncMergedKey = QStringLiteral("synchroICloudFusionnee");

// The name without ".json" when its extension is exactly "json".
std::optional<QString> jsonBaseName(const QString &name)
{
    if (name.size() <= jsonSuffix.size() || !name.endsWith(jsonSuffix))
        return std::nullopt;
    return name.chopped(jsonSuffix.size());
}

// The gift highest on the sheet (smallest y, then smallest x, then first).
std::optional<QString> previewOf(const WishList &list)
{
    const WishItem *best = nullptr;
    for (const WishItem &item : list.items) {
        if (!best || item.center.y < best->center.y ||
            (item.center.y == best->center.y && item.center.x < best->center.x))
            best = &item;
    }
    if (!best)
        return std::nullopt;
    return best->imageFile;
}

// The unused-picture record: name -> date first found unused; empty when anything is wrong.
QMap<QString, QDateTime> readUnusedRecord(const QString &path)
{
    const std::optional<QByteArray> bytes = FileSystem::readRegular(path);
    if (!bytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return {};
    QMap<QString, QDateTime> record;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return {};
        const std::optional<QDateTime> date = ListCoding::parseDate(it.value().toString());
        if (!date)
            return {};
        record.insert(it.key(), *date);
    }
    return record;
}

// Written like a list file: pretty-printed, keys sorted, dates in whole seconds.
std::optional<QByteArray> encodeUnusedRecord(const QMap<QString, QDateTime> &record)
{
    if (record.isEmpty())
        return QByteArray("{}");
    QByteArray out("{");
    bool first = true;
    for (auto it = record.begin(); it != record.end(); ++it) {
        const QString date = ListCoding::dateText(it.value());
        if (date.isEmpty())
            return std::nullopt;
        out.append(first ? "\n  " : ",\n  ");
        first = false;
        out.append(ListCoding::jsonString(it.key())).append(" : ").append(ListCoding::jsonString(date));
    }
    out.append("\n}");
    return out;
}

bool isDayName(const QString &name)
{
    return name.size() == 10 && QDate::fromString(name, QStringLiteral("yyyy-MM-dd")).isValid();
}

// A list file read leniently; none when it cannot be read or holds no list at all.
std::optional<WishList> readListFile(const QString &path, const std::optional<QUuid> &id = std::nullopt)
{
    const std::optional<QByteArray> bytes = FileSystem::readRegular(path);
    if (!bytes)
        return std::nullopt;
    try {
        return id ? ListCoding::decode(*bytes, *id) : ListCoding::decode(*bytes);
    } catch (const ListCoding::DecodeError &) {
        return std::nullopt;
    }
}

} // namespace

// ---- Creation ------------------------------------------------------------------------------------

Storage::Configuration Storage::environmentConfiguration()
{
    Configuration c;
    const QString scratch = qEnvironmentVariable("HOLLYQUILL_DOSSIER");
    if (!scratch.isEmpty()) {
        c.localFolder = scratch;
        c.scratch = true;
    } else {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        c.localFolder = (data.isEmpty() ? QDir::tempPath() : data) + QStringLiteral("/Hollyquill");
        c.cloudRoot = CloudFolder::root();
    }
    return c;
}

Storage &Storage::shared()
{
    static Storage *const instance = new Storage(environmentConfiguration());
    return *instance;
}

Storage::Storage(Configuration configuration)
    : localFolder_(QDir::cleanPath(QFileInfo(configuration.localFolder).absoluteFilePath())),
      isScratch_(configuration.scratch), mirrorsLegacyFile_(configuration.scratch),
      cloudRoot_(configuration.cloudRoot),
      clock_(configuration.clock ? std::move(configuration.clock) : std::make_shared<SystemClock>()),
      journal_(std::move(configuration.journal))
{
    if (configuration.settings) {
        settings_ = configuration.settings;
    } else {
        ownSettings_ =
            configuration.settingsPath.isEmpty()
                ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                              QStringLiteral("Hollyquill"), QStringLiteral("Hollyquill"))
                : std::make_unique<QSettings>(configuration.settingsPath, QSettings::IniFormat);
        settings_ = ownSettings_.get();
    }
    folder_ = localFolder_;
    prepareFolders();
    migrateSingleList();
    if (!isScratch_ && syncWanted()) {
        if (const std::optional<QString> cloud = usableICloudFolder())
            adopt(*cloud);
    }
    refreshRecords(false);
}

Storage::~Storage() = default;

void Storage::prepareFolders()
{
    for (const QString &path : {localFolder_, imagesFolder(), listsFolder()}) {
        QString error;
        if (!FileSystem::makeFolders(path, &error))
            note(QStringLiteral("dossier impossible à créer : ") + error);
    }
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
    return folder() + QLatin1Char('/') + listsName;
}

QString Storage::imagesFolder() const
{
    return folder() + QLatin1Char('/') + imagesName;
}

QString Storage::listPath(const QUuid &id) const
{
    return listsFolder() + QLatin1Char('/') + ListCoding::uuidText(id) + jsonSuffix;
}

QString Storage::localPath(const QString &name) const
{
    return localFolder_ + QLatin1Char('/') + name;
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

// ---- List files ----------------------------------------------------------------------------------

void Storage::save(const WishList &list)
{
    write(list);
}

bool Storage::write(const WishList &list)
{
    QByteArray bytes;
    try {
        bytes = ListCoding::encode(list);
    } catch (const ListCoding::EncodeError &error) {
        note(QStringLiteral("enregistrement impossible : ") + QString::fromUtf8(error.what()));
        return false;
    }
    const QString path = listPath(list.id);
    bool unchanged = false;
    {
        std::lock_guard guard(lock_);
        const auto found = written_.find(list.id);
        unchanged = found != written_.end() && found->second == bytes;
    }
    if (!unchanged) {
        QString error;
        if (!FileSystem::writeAtomically(path, bytes, &error)) {
            note(QStringLiteral("enregistrement impossible : ") + error);
            return false;
        }
        const FileTime date = modificationDate(path);
        std::lock_guard guard(lock_);
        written_[list.id] = bytes;
        known_[list.id] = date;
    }
    QString error;
    if (mirrorsLegacyFile_ && currentID() == list.id &&
        !FileSystem::writeAtomically(localPath(legacyName), bytes, &error))
        note(QStringLiteral("copie de l'ancienne liste impossible : ") + error);
    return true;
}

std::optional<WishList> Storage::load(const QUuid &id)
{
    const QString path = listPath(id);
    const std::optional<QByteArray> bytes = FileSystem::readRegular(path);
    if (!bytes)
        return std::nullopt;
    WishList list;
    try {
        list = ListCoding::decode(*bytes, id);
    } catch (const ListCoding::DecodeError &) {
        const qint64 seconds = clock_->now().toSecsSinceEpoch();
        QString error;
        if (!FileSystem::writeAtomically(
                localPath(QStringLiteral("liste-illisible-") + QString::number(seconds) + jsonSuffix), *bytes,
                &error))
            note(QStringLiteral("liste illisible non mise de côté : ") + error);
        return std::nullopt;
    }
    const FileTime date = modificationDate(path);
    std::lock_guard guard(lock_);
    written_[id] = *bytes;
    known_[id] = date;
    return list;
}

void Storage::remove(const QUuid &id)
{
    if (!FileSystem::remove(listPath(id)) && FileSystem::exists(listPath(id)))
        note(QStringLiteral("suppression impossible : ") + listPath(id));
    {
        std::lock_guard guard(lock_);
        written_.erase(id);
        known_.erase(id);
    }
    if (currentID() == id)
        setCurrentID(std::nullopt);
}

bool Storage::exists(const QUuid &id) const
{
    return FileSystem::exists(listPath(id));
}

int Storage::listCount() const
{
    const auto entries = FileSystem::list(listsFolder());
    if (!entries)
        return 0;
    int count = 0;
    for (const FileSystem::Entry &entry : *entries) {
        const std::optional<QString> base = jsonBaseName(entry.name);
        if (base && listIdFromName(*base))
            ++count;
    }
    return count;
}

std::vector<Storage::Summary> Storage::summaries() const
{
    const QString lists = listsFolder();
    const auto entries = FileSystem::list(lists);
    if (!entries)
        return {};
    std::vector<Summary> result;
    for (const FileSystem::Entry &entry : *entries) {
        const std::optional<QString> base = jsonBaseName(entry.name);
        const std::optional<QUuid> id = base ? listIdFromName(*base) : std::nullopt;
        if (!id)
            continue;
        const std::optional<WishList> list = readListFile(lists + QLatin1Char('/') + entry.name, id);
        if (!list)
            continue;
        result.push_back(Summary{*id, list->title, int(list->items.size()),
                                 entry.modified.value_or(FileSystem::distantPast), previewOf(*list),
                                 list->paper});
    }
    // Sorted through indices: equal dates keep the listing order.
    std::vector<size_t> order(result.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return result[a].modified > result[b].modified; });
    std::vector<Summary> sorted;
    sorted.reserve(result.size());
    for (const size_t i : order)
        sorted.push_back(std::move(result[i]));
    return sorted;
}

WishList Storage::loadCurrent()
{
    if (const std::optional<QUuid> id = currentID()) {
        if (std::optional<WishList> list = load(*id))
            return *list;
    }
    const std::vector<Summary> all = summaries();
    if (!all.empty()) {
        if (std::optional<WishList> list = load(all.front().id)) {
            setCurrentID(list->id);
            return *list;
        }
    }
    WishList list = WishList::makeNew();
    setCurrentID(list.id);
    save(list);
    return list;
}

std::optional<QUuid> Storage::currentID() const
{
    const std::optional<QByteArray> bytes = FileSystem::readRegular(localPath(recordName));
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
    }
    return ListCoding::parseUuid(object.value(openListKey).toString());
}

void Storage::setCurrentID(const std::optional<QUuid> &id)
{
    QJsonObject object;
    object.insert(openListKey, id ? ListCoding::uuidText(*id) : QString());
    QString error;
    if (!FileSystem::writeAtomically(localPath(recordName),
                                     QJsonDocument(object).toJson(QJsonDocument::Compact), &error))
        note(QStringLiteral("liste ouverte non retenue : ") + error);
}

// ---- Scanning ------------------------------------------------------------------------------------

Storage::Scan Storage::scanLists() const
{
    Scan scan;
    const QString lists = listsFolder();
    const auto entries = FileSystem::list(lists);
    if (!entries)
        return scan;
    scan.listed = true;
    for (const FileSystem::Entry &entry : *entries) {
        const std::optional<QString> base = jsonBaseName(entry.name);
        if (!base || entry.kind != FileSystem::Kind::regular)
            continue;
        if (const std::optional<QUuid> id = listIdFromName(*base)) {
            scan.lists[*id] = entry.modified.value_or(FileSystem::distantPast);
        } else if (base->size() >= 37) {
            if (const std::optional<QUuid> copied = listIdFromName(base->left(36)))
                scan.copies.emplace_back(*copied, lists + QLatin1Char('/') + entry.name);
        }
    }
    return scan;
}

int Storage::countImages() const
{
    const auto entries = FileSystem::list(imagesFolder());
    return entries ? int(entries->size()) : 0;
}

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

// ---- Pictures ------------------------------------------------------------------------------------

QString Storage::saveImage(const QByteArray &data, const QString &fileExtension)
{
    const QString name = ListCoding::uuidText(QUuid::createUuid()) + QLatin1Char('.') + fileExtension;
    if (!ListCoding::isSafePictureName(name) || fileExtension.isEmpty())
        throw WriteError("Invalid argument");
    QString error;
    if (!FileSystem::writeAtomically(imagesFolder() + QLatin1Char('/') + name, data, &error))
        throw WriteError(error.toStdString());
    std::lock_guard guard(lock_);
    ++knownImageCount_;
    return name;
}

// ---- Backups -------------------------------------------------------------------------------------

QString Storage::dayName(const QDateTime &date)
{
    return QLocale::c().toString(date.toLocalTime().date(), QStringLiteral("yyyy-MM-dd"));
}

void Storage::backUpIfNeeded()
{
    if (isScratch_)
        return;
    const QString day = dayName(clock_->now());
    const QString backups = localPath(backupsName);
    const QString dayFolder = backups + QLatin1Char('/') + day;
    if (FileSystem::exists(dayFolder))
        return;

    const QString working = folder(); // one working folder for the whole backup
    const QString lists = working + QLatin1Char('/') + listsName;
    const QString images = working + QLatin1Char('/') + imagesName;
    QStringList kept;
    for (const FileSystem::Entry &entry :
         FileSystem::list(lists).value_or(std::vector<FileSystem::Entry>{})) {
        const std::optional<QString> base = jsonBaseName(entry.name);
        if (base && listIdFromName(*base))
            kept.append(entry.name);
    }
    if (kept.isEmpty())
        return;

    // Another instance (or another call) backing up at the same time leaves this one out. A lock that
    // cannot be made at all stops nothing: the steps below then make the folders or say what is wrong.
    QLockFile exclusive(localPath(QStringLiteral(".sauvegarde.lock")));
    exclusive.setStaleLockTime(0);
    if (FileSystem::makeFolders(localFolder_) && !exclusive.tryLock(0) &&
        exclusive.error() == QLockFile::LockFailedError)
        return;
    if (FileSystem::exists(dayFolder))
        return;

    const QString temp = backups + QStringLiteral("/.") + day + QStringLiteral("-en-cours");
    // Leftovers of an earlier attempt must go; nothing there (or no folder to hold it) is fine.
    const auto cleared = [&] { return FileSystem::removeAll(temp) || !FileSystem::exists(temp); };
    const auto fail = [&](const QString &error) {
        note(QStringLiteral("sauvegarde impossible : ") + error);
        if (!cleared())
            note(QStringLiteral("sauvegarde : restes non effacés : ") + temp);
    };
    QString error;
    if (!cleared())
        return fail(QStringLiteral("restes non effacés : ") + temp);
    if (!FileSystem::makeFolders(temp + QLatin1Char('/') + listsName, &error) ||
        !FileSystem::makeFolders(temp + QLatin1Char('/') + imagesName, &error))
        return fail(error);

    QSet<QString> pictures;
    for (const QString &name : kept) {
        const std::optional<QByteArray> bytes = FileSystem::readRegular(lists + QLatin1Char('/') + name);
        if (!bytes)
            continue;
        if (!FileSystem::writeAtomically(temp + QLatin1Char('/') + listsName + QLatin1Char('/') + name,
                                         *bytes, &error))
            return fail(error);
        try {
            for (const WishItem &item : ListCoding::decode(*bytes).items)
                pictures.insert(item.imageFile);
        } catch (const ListCoding::DecodeError &) {
            // kept without its pictures
        }
    }
    for (const QString &picture : std::as_const(pictures)) {
        if (!ListCoding::isSafePictureName(picture))
            continue;
        const QString source = images + QLatin1Char('/') + picture;
        if (FileSystem::kind(source) == FileSystem::Kind::regular &&
            !FileSystem::copyRegular(
                source, temp + QLatin1Char('/') + imagesName + QLatin1Char('/') + picture, &error))
            note(QStringLiteral("sauvegarde : image non copiée : ") + error);
    }
    if (!FileSystem::rename(temp, dayFolder, &error))
        return fail(error);
    note(QStringLiteral("sauvegarde du jour : ") + QString::number(kept.size()) +
         QStringLiteral(" liste(s)"));

    // Only day folders take part; whatever else is in "Sauvegardes" stays.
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
        if (!FileSystem::removeAll(backups + QLatin1Char('/') + days[i]))
            note(QStringLiteral("ancienne sauvegarde non effacée : ") + days[i]);
    }
}

int Storage::restoreBackup(const QString &from)
{
    QString base = QDir::cleanPath(from);
    if (QFileInfo(base).fileName() == listsName)
        base = QFileInfo(base).path();
    const QString lists = base + QLatin1Char('/') + listsName;
    const QString backupImages = base + QLatin1Char('/') + imagesName;
    int count = 0;
    for (const FileSystem::Entry &entry :
         FileSystem::list(lists).value_or(std::vector<FileSystem::Entry>{})) {
        const std::optional<QString> baseName = jsonBaseName(entry.name);
        if (!baseName)
            continue;
        std::optional<WishList> read = readListFile(lists + QLatin1Char('/') + entry.name);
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
        const QString images = imagesFolder();
        for (const WishItem &item : list.items) {
            if (!ListCoding::isSafePictureName(item.imageFile))
                continue;
            const QString target = images + QLatin1Char('/') + item.imageFile;
            QString error;
            if (!FileSystem::exists(target) &&
                !FileSystem::copyRegular(backupImages + QLatin1Char('/') + item.imageFile, target, &error))
                note(QStringLiteral("restauration : image non copiée : ") + error);
        }
        save(list);
        ++count;
    }
    note(QStringLiteral("sauvegarde restaurée : ") + QString::number(count) + QStringLiteral(" liste(s)"));
    return count;
}

// ---- Sweep ---------------------------------------------------------------------------------------

void Storage::collectGarbage(const QSet<QString> &keepingAlso)
{
    const QString working = folder();
    const QString lists = working + QLatin1Char('/') + listsName;
    const QString images = working + QLatin1Char('/') + imagesName;
    QSet<QString> keep = keepingAlso;

    // Without a readable view of every list, nothing can be known unused.
    const auto listEntries = FileSystem::list(lists);
    if (!listEntries)
        return;
    for (const FileSystem::Entry &entry : *listEntries) {
        if (!jsonBaseName(entry.name))
            continue;
        const std::optional<QByteArray> bytes =
            FileSystem::readRegular(lists + QLatin1Char('/') + entry.name);
        if (!bytes)
            return;
        try {
            for (const WishItem &item : ListCoding::decode(*bytes).items)
                keep.insert(item.imageFile);
        } catch (const ListCoding::DecodeError &) {
            return;
        }
    }
    const auto pictures = FileSystem::list(images);
    if (!pictures)
        return;

    const QString recordPath = localPath(unusedName);
    const QMap<QString, QDateTime> record = readUnusedRecord(recordPath);
    QMap<QString, QDateTime> next;
    const QDateTime now = clock_->now();
    for (const FileSystem::Entry &picture : *pictures) {
        if (keep.contains(picture.name))
            continue;
        const QDateTime since = record.value(picture.name, now);
        if (since.msecsTo(now) > unusedGraceSeconds * 1000) {
            if (!FileSystem::remove(images + QLatin1Char('/') + picture.name))
                note(QStringLiteral("image inutilisée non effacée : ") + picture.name);
        } else {
            next.insert(picture.name, since);
        }
    }
    QString error;
    if (const std::optional<QByteArray> bytes = encodeUnusedRecord(next);
        bytes && !FileSystem::writeAtomically(recordPath, *bytes, &error))
        note(QStringLiteral("relevé des images inutilisées non écrit : ") + error);
}

// ---- Cloud folder --------------------------------------------------------------------------------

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
    return readFlag(syncWantedKey, true);
}

bool Storage::syncMerged() const
{
    return readFlag(syncMergedKey, false);
}

bool Storage::hasICloudDrive() const
{
    return !cloudRoot_.isEmpty() && QFileInfo(cloudRoot_).isDir();
}

std::optional<QString> Storage::usableICloudFolder()
{
    if (!hasICloudDrive())
        return std::nullopt;
    const QString cloud = QDir::cleanPath(cloudRoot_ + QLatin1Char('/') + cloudFolderName);
    const auto unusable = [&](const QString &error) {
        note(QStringLiteral("synchro : iCloud Drive inaccessible (") + error + QLatin1Char(')'));
        return std::nullopt;
    };
    QString error;
    if (!FileSystem::makeFolders(cloud, &error))
        return unusable(error);
    const QString probe = cloud + QStringLiteral("/.essai-") + ListCoding::uuidText(QUuid::createUuid()) +
                          QStringLiteral(".nosync");
    QFile file(probe);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write("ok", 2) != 2 || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        return unusable(reason);
    }
    file.close();
    if (!file.remove())
        return unusable(file.errorString());
    return cloud;
}

void Storage::adopt(const QString &cloudFolder)
{
    const QString previous = folder();
    setWorkingFolder(cloudFolder, true);
    const QString current = folder();
    if (!syncMerged()) {
        copyNewer(previous + QLatin1Char('/') + listsName, current + QLatin1Char('/') + listsName);
        copyNewer(previous + QLatin1Char('/') + imagesName, current + QLatin1Char('/') + imagesName);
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
    const QString source = from + QLatin1Char('/') + listsName + QLatin1Char('/') + name;
    const QString target = to + QLatin1Char('/') + listsName + QLatin1Char('/') + name;
    if (FileSystem::exists(target))
        return;
    const std::optional<QByteArray> bytes = FileSystem::readRegular(source);
    if (!bytes || !FileSystem::copyRegular(source, target))
        return;
    std::vector<WishItem> items;
    try {
        items = ListCoding::decode(*bytes, *id).items;
    } catch (const ListCoding::DecodeError &) {
        return;
    }
    for (const WishItem &item : items) {
        if (!ListCoding::isSafePictureName(item.imageFile))
            continue;
        const QString picture = to + QLatin1Char('/') + imagesName + QLatin1Char('/') + item.imageFile;
        QString error;
        if (!FileSystem::exists(picture) &&
            !FileSystem::copyRegular(from + QLatin1Char('/') + imagesName + QLatin1Char('/') + item.imageFile,
                                     picture, &error))
            note(QStringLiteral("synchro : image non copiée : ") + error);
    }
}

bool Storage::useICloud(bool on)
{
    if (isScratch_)
        return false;
    if (on) {
        if (isInICloud())
            return true;
        const std::optional<QString> cloud = usableICloudFolder();
        if (!cloud)
            return false;
        writeFlag(syncWantedKey, true);
        adopt(*cloud);
        return finishSwitch();
    }
    writeFlag(syncWantedKey, false);
    if (!isInICloud())
        return true;
    const QString previous = folder();
    setWorkingFolder(localFolder_, false);
    copyNewer(previous + QLatin1Char('/') + listsName, localPath(listsName));
    copyNewer(previous + QLatin1Char('/') + imagesName, localPath(imagesName));
    writeFlag(syncMergedKey, false);
    note(QStringLiteral("synchro : désactivée"));
    return finishSwitch();
}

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
    const auto entries = FileSystem::list(from);
    if (!entries)
        return;
    QString error;
    if (!FileSystem::makeFolders(to, &error)) {
        note(QStringLiteral("synchro : dossier impossible à créer : ") + error);
        return;
    }
    for (const FileSystem::Entry &entry : *entries) {
        if (entry.kind != FileSystem::Kind::regular)
            continue;
        const QString target = to + QLatin1Char('/') + entry.name;
        if (FileSystem::exists(target) &&
            entry.modified.value_or(FileSystem::distantPast) <= modificationDate(target))
            continue;
        if (!FileSystem::copyRegular(from + QLatin1Char('/') + entry.name, target, &error))
            note(QStringLiteral("synchro : copie impossible : ") + error);
    }
}

// ---- Change detection ----------------------------------------------------------------------------

void Storage::setOnChange(std::function<void()> handler)
{
    onChange_ = std::move(handler);
    restartWatcher();
}

void Storage::restartWatcher()
{
    if (watcher_) {
        watcher_->stop();
        retiredWatchers_.push_back(std::move(watcher_));
    }
    watcher_.reset();
    if (onChange_)
        watcher_ = FolderWatcher::create(folder(), onChange_);
}

Storage::Changes Storage::changesSinceLastLook()
{
    const Scan scan = scanLists();
    if (!scan.listed)
        return {};
    const int count = countImages();
    Changes changes;
    {
        std::lock_guard guard(lock_);
        for (const auto &[id, date] : scan.lists) {
            const auto found = known_.find(id);
            if (found == known_.end() || found->second != date)
                changes.changed.insert(id);
        }
        for (const auto &entry : known_) {
            if (!scan.lists.count(entry.first))
                changes.removed.insert(entry.first);
        }
        known_ = scan.lists;
        changes.imagesChanged = count != knownImageCount_;
        knownImageCount_ = count;
    }
    changes.changed.unite(absorbCopies(scan.copies));
    if (!changes.isEmpty())
        note(QStringLiteral("synchro : ") + QString::number(changes.changed.size()) +
             QStringLiteral(" liste(s) changée(s), ") + QString::number(changes.removed.size()) +
             QStringLiteral(" jetée(s)"));
    return changes;
}

QSet<QUuid> Storage::absorbCopies(const std::vector<std::pair<QUuid, QString>> &copies)
{
    QSet<QUuid> merged;
    for (const auto &[id, path] : copies) {
        const std::optional<QByteArray> bytes = FileSystem::readRegular(path);
        if (!bytes)
            continue;
        WishList copy;
        try {
            copy = ListCoding::decode(*bytes, id);
        } catch (const ListCoding::DecodeError &) {
            continue;
        }
        const std::optional<WishList> existing = load(id);
        // A copy whose merge could not be written stays for the next look.
        if (!write(existing ? WishList::union_(*existing, copy) : copy))
            continue;
        if (!FileSystem::remove(path))
            note(QStringLiteral("synchro : copie en double non effacée"));
        merged.insert(id);
        note(QStringLiteral("synchro : copie en double réunie"));
    }
    return merged;
}
