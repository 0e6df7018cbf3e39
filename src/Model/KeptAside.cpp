/*
 * Keeps lists that could not be stored or read as ordinary files, and finds them again by listing
 * a few folders and testing file names, with no index between calls. A rescue goes through
 * rescue(), which folds in the earlier rescues of the same list, then writeRescue(), which tries
 * the folders in turn. Unreadable bytes go through setAside(), which covers the local and the
 * working folder. On the way back, places() gives the folders and the name tests pick the files,
 * while placeOf() decides whether a path handed to read(), isSetAside() or forget() belongs here
 * at all. Failed writes are told through note_ and an empty result.
 */
#include "Model/KeptAside.h"

#include "Model/ListCoding.h"
#include "Model/StorageFolders.h"
#include "Platform/Clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

using namespace StorageFiles;

namespace {

// These prefixes are how files from earlier runs are recognised, so changing one leaves the files
// already on disk unfound.
const QString setAsidePrefix = QStringLiteral("liste-illisible-");
// The leading dot keeps markers out of isRescueName(), so filesIn() must be asked for hidden files
// to see them.
const QString lostPrefix = QStringLiteral(".perdue-");

bool isSetAsideName(const QString &name)
{
    return name.startsWith(setAsidePrefix) && jsonBaseName(name).has_value();
}

// The name need not hold an id or a time: a rescue renamed by hand is still read, and its list id
// comes from its content. Refusing a leading dot leaves out the bases and the markers lying in the
// same folder.
bool isRescueName(const QString &name)
{
    return !name.startsWith(QLatin1Char('.')) && jsonBaseName(name).has_value() && !FileSystem::isTemporaryName(name);
}

// The regular files of a folder whose names pass; none when it cannot be listed.
std::vector<FileSystem::Entry> filesIn(const QString &folder, bool (*passes)(const QString &), bool hidden = false)
{
    std::vector<FileSystem::Entry> found;
    // value_or() returns the vector by value, so it lives as long as the loop and its entries can
    // be moved out.
    for (FileSystem::Entry &entry : FileSystem::list(folder, !hidden).value_or(std::vector<FileSystem::Entry>{})) {
        if (entry.kind == FileSystem::Kind::regular && passes(entry.name))
            found.push_back(std::move(entry));
    }
    return found;
}

// Empty when the file cannot be read within the size limit; callers take that as "no bytes", never
// as an empty list.
std::optional<QByteArray> readKept(const QString &path)
{
    return FileSystem::readRegular(path, nullptr, ListCoding::Limits::fileBytes);
}

// The pictures a file names, read as a list, else found in its text (a list cut short still names them).
QSet<QString> picturesNamedIn(const QByteArray &bytes)
{
    try {
        return picturesOf(ListCoding::decodeKept(bytes));
    } catch (const ListCoding::DecodeError &) {
    }
    // For example "imageFile" : "a.png" gives a.png. The closing quote is required, so a name cut
    // off at the end of the bytes is not taken as a shorter one.
    static const QRegularExpression named(QStringLiteral("\"imageFile\"\\s*:\\s*\"([^\"\\\\]+)\""));
    QSet<QString> pictures;
    // fromUtf8() replaces invalid bytes instead of failing, so damage in one place does not stop
    // the search in the rest of the text.
    for (const QRegularExpressionMatch &match : named.globalMatch(QString::fromUtf8(bytes)))
        pictures.insert(match.captured(1));
    return pictures;
}

} // namespace

// folders_ is a reference, so the StorageFolders given here must outlive this object; the clock is
// shared.
KeptAside::KeptAside(const StorageFolders &folders, Note note, std::shared_ptr<const Clock> clock)
    : folders_(folders), note_(std::move(note)), clock_(std::move(clock))
{
}

QStringList KeptAside::rescueFolders() const
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString usual = QDir::cleanPath(data + QStringLiteral("/Hollyquill"));
    QString own;
    // In the usual folder, own stays empty and rescues lie directly in "Listes de secours".
    // Otherwise the first 12 hex digits of the path's SHA-256 name a subfolder; the same path
    // gives the same digits at each launch, which is how its rescues are found again.
    if (data.isEmpty() || usual != folders_.local())
        own = QStringLiteral("/dossier-") +
              QString::fromLatin1(
                  QCryptographicHash::hash(folders_.local().toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
    QStringList folders;
    for (const QStandardPaths::StandardLocation location :
         {QStandardPaths::GenericDataLocation, QStandardPaths::GenericCacheLocation, QStandardPaths::RuntimeLocation}) {
        const QString base = QStandardPaths::writableLocation(location);
        const QString folder = base + QStringLiteral("/Hollyquill/Listes de secours") + own;
        // An empty base would give a path starting at the root of the file system. Two locations
        // that resolve to one folder are listed once, else rescues() would return its files twice.
        if (!base.isEmpty() && !folders.contains(folder))
            folders << folder;
    }
    return folders;
}

// The order counts: setAside() and setAsideCopies() give the first place that holds the bytes, so
// the local folder comes before the working one. When both are the same folder it is listed once.
std::vector<KeptAside::Place> KeptAside::places() const
{
    std::vector<Place> all;
    for (const QString &folder : rescueFolders())
        all.push_back({folder, true});
    all.push_back({folders_.local(), false});
    if (folders_.working() != folders_.local())
        all.push_back({folders_.working(), false});
    return all;
}

// ---- Rescues ---------------------------------------------------------------------------------------

std::optional<QString> KeptAside::writeFresh(const QString &folder, const QString &stem, const QByteArray &bytes) const
{
    // The first free name is taken: stem.json, then stem-2.json, stem-3.json. Two rescues of one
    // list within the same second therefore get two files.
    QString path = pathIn(folder, stem + jsonSuffix);
    for (int n = 2; FileSystem::exists(path); ++n)
        path = pathIn(folder, stem + QLatin1Char('-') + QString::number(n) + jsonSuffix);
    QString error;
    // The folder may not exist yet, so it is made before the write. A failure of either is noted,
    // and the empty result sends writeRescue() on to the next folder.
    if (!FileSystem::makeFolders(folder, &error) || !FileSystem::writeAtomically(path, bytes, &error)) {
        note_(QStringLiteral("liste non mise à l'abri dans ") + folder + QStringLiteral(" : ") + error);
        return std::nullopt;
    }
    return path;
}

namespace {

// The base written beside a rescue.
QString basePath(const QString &rescue)
{
    // Only the last suffix is dropped: "ab-17.json" gives ".ab-17.base" in the same folder.
    // Writing, reading and removing a base all rely on this one derivation.
    const QFileInfo file(rescue);
    return pathIn(file.path(), QLatin1Char('.') + file.completeBaseName() + QStringLiteral(".base"));
}

} // namespace

// What the list's earlier rescues hold goes into this one (three ways from the version each was edited
// from: a piece they added or changed stays, the list as it is now winning where both changed), and they
// go once it is written: one file a list.
std::optional<QString> KeptAside::rescue(const WishList &list, const std::optional<QByteArray> &base) const
{
    // Collected before anything is written, so the new file is never among those forgotten below.
    std::vector<Version> earlier = rescues();
    std::erase_if(earlier, [&](const Version &version) { return version.list.id != list.id; });
    WishList kept = list;
    // Oldest first, each result feeding the next: with rescues R1 and R2 edited from B1 and B2,
    // kept becomes merged(B1, list, R1), then merged(B2, that, R2). A rescue without a readable
    // base can only be joined by union_().
    for (const Version &version : earlier)
        kept = version.base ? WishList::merged(*version.base, kept, version.list) : WishList::union_(kept, version.list);
    // The file name and the search for earlier rescues both go by this id, so it is set again
    // whatever the merges left.
    kept.id = list.id;
    const std::optional<QString> written = writeRescue(kept, base);
    // When nothing could be written, the earlier rescues stay, as they are still the only copies
    // of what they hold.
    if (written) {
        for (const Version &version : earlier)
            forget(version.file);
    }
    return written;
}

std::optional<QString> KeptAside::writeRescue(const WishList &list, const std::optional<QByteArray> &base) const
{
    QByteArray bytes;
    try {
        bytes = ListCoding::encode(list);
    } catch (const ListCoding::EncodeError &error) {
        note_(QStringLiteral("liste non mise à l'abri : ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
    const QString id = ListCoding::uuidText(list.id);
    const QString stem = id + QLatin1Char('-') + QString::number(clock_->now().toSecsSinceEpoch());
    for (const QString &folder : rescueFolders()) {
        if (const std::optional<QString> path = writeFresh(folder, stem, bytes)) {
            QString error;
            // A base that cannot be written does not undo the rescue: the list is kept, and a
            // later rescue() joins it without a base.
            if (base && !FileSystem::writeAtomically(basePath(*path), *base, &error))
                note_(QStringLiteral("version d'origine de la liste mise à l'abri non gardée : ") + error);
            note_(QStringLiteral("liste mise à l'abri : ") + *path);
            return path;
        }
    }
    // Reached only once each folder has refused the list. The marker's name carries the id and no
    // time, so repeated losses of one list share one name in a folder.
    for (const QString &folder : rescueFolders()) {
        if (FileSystem::makeFolders(folder) && FileSystem::writeAtomically(pathIn(folder, lostPrefix + id), {})) {
            note_(QStringLiteral("liste perdue, dit au prochain lancement : ") + id);
            return std::nullopt;
        }
    }
    note_(QStringLiteral("liste perdue, sans trace possible : ") + id);
    return std::nullopt;
}

std::vector<QUuid> KeptAside::takeLost() const
{
    std::vector<QUuid> lost;
    for (const QString &folder : rescueFolders()) {
        for (const FileSystem::Entry &entry :
             filesIn(folder, [](const QString &name) { return name.startsWith(lostPrefix); }, true)) {
            // What follows the prefix is the id: ".perdue-<id>" without its first 8 characters. A
            // list with markers in two folders is given once.
            const std::optional<QUuid> id = listIdFromName(entry.name.mid(lostPrefix.size()));
            if (id && std::find(lost.begin(), lost.end(), *id) == lost.end())
                lost.push_back(*id);
            // A marker goes even when its name holds no id. One that cannot be removed is noted
            // and will be reported again by the next call.
            if (!FileSystem::remove(pathIn(folder, entry.name)))
                note_(QStringLiteral("marque de liste perdue impossible à enlever : ") + entry.name);
        }
    }
    return lost;
}

std::optional<KeptAside::Version> KeptAside::readVersion(const QString &file, bool rescued) const
{
    FileSystem::Entry entry;
    // The same read fills entry, from which the version takes its time; a file without a known
    // time counts as distantPast, the oldest.
    const std::optional<QByteArray> bytes = FileSystem::readRegular(file, nullptr, ListCoding::Limits::fileBytes, &entry);
    if (!bytes)
        return std::nullopt;
    Version version;
    try {
        version = Version{file, ListCoding::decodeKept(*bytes), rescued, entry.modified.value_or(FileSystem::distantPast), {}};
    } catch (const ListCoding::DecodeError &) {
        return std::nullopt;
    }
    // A missing or undecodable base leaves version.base empty and the rescue still counts as
    // readable.
    if (rescued) {
        if (const std::optional<QByteArray> base = readKept(basePath(file)))
            version.base = decodeList(*base, version.list.id);
    }
    return version;
}

std::vector<KeptAside::Version> KeptAside::rescues() const
{
    std::vector<Version> found;
    for (const QString &folder : rescueFolders()) {
        // Rescues that do not read are passed over silently here; setAsideDamagedRescues() deals
        // with them.
        for (const FileSystem::Entry &entry : filesIn(folder, isRescueName)) {
            if (std::optional<Version> version = readVersion(pathIn(folder, entry.name), true))
                found.push_back(std::move(*version));
        }
    }
    // rescue() merges in this order. Files with equal times keep the order of the folders.
    std::stable_sort(found.begin(), found.end(), [](const Version &a, const Version &b) { return a.kept < b.kept; });
    return found;
}

std::vector<std::optional<KeptAside::Copy>> KeptAside::setAsideDamagedRescues() const
{
    std::vector<std::optional<Copy>> copies;
    for (const QString &folder : rescueFolders()) {
        for (const FileSystem::Entry &entry : filesIn(folder, isRescueName)) {
            const QString path = pathIn(folder, entry.name);
            if (readVersion(path, true))
                continue;
            // No bytes within the limit, as for a file too large, leads to keeping its start
            // instead.
            const std::optional<QByteArray> bytes = readKept(path);
            const std::optional<Copy> copy = bytes ? setAside(*bytes) : setAsideStart(path);
            note_(QStringLiteral("liste mise à l'abri illisible, mise de côté : ") + entry.name);
            // The rescue is removed only once a copy exists. If the removal fails, the next call
            // finds the same bytes already set aside and makes no second copy.
            if (copy) {
                (void)FileSystem::remove(basePath(path));
                if (!FileSystem::remove(path) && FileSystem::exists(path))
                    note_(QStringLiteral("liste mise à l'abri illisible impossible à enlever : ") + entry.name);
            }
            // Pushed even when empty, so that the caller can count the damaged rescues, copied or
            // not.
            copies.push_back(copy);
        }
    }
    return copies;
}

// ---- Copies set aside ------------------------------------------------------------------------------

std::optional<KeptAside::Copy> KeptAside::setAside(const QByteArray &bytes) const
{
    // Both folders are gone through even after a success, since each is to hold the bytes; a
    // failure in one is noted and the other is still tried.
    std::optional<Copy> result;
    for (const Place &place : places()) {
        if (place.rescues)
            continue;
        std::optional<Copy> copy;
        for (const FileSystem::Entry &entry : filesIn(place.folder, isSetAsideName)) {
            const QString path = pathIn(place.folder, entry.name);
            // Comparing sizes first avoids reading files that cannot match; a file that cannot be
            // read never equals the bytes.
            if (entry.size == bytes.size() && readKept(path) == bytes) {
                copy = Copy{path, false};
                break;
            }
        }
        if (!copy) {
            const QString stem = setAsidePrefix + QString::number(clock_->now().toSecsSinceEpoch());
            QString path = pathIn(place.folder, stem + jsonSuffix);
            for (int n = 2; FileSystem::kind(path) == FileSystem::Kind::regular; ++n)
                path = pathIn(place.folder, stem + QLatin1Char('-') + QString::number(n) + jsonSuffix);
            QString error;
            if (FileSystem::writeAtomically(path, bytes, &error))
                copy = Copy{path, true};
            else
                note_(QStringLiteral("liste illisible non mise de côté : ") + error);
        }
        // The path comes from the first folder that has the bytes, but made tells of either: if
        // the local folder already held them and the working one has just received them, the
        // result is the local path with made true.
        if (copy && !result)
            result = copy;
        else if (copy && copy->made)
            result->made = true;
    }
    return result;
}

std::optional<KeptAside::Copy> KeptAside::setAsideStart(const QString &path) const
{
    QString error;
    const std::optional<QByteArray> start = FileSystem::readStart(path, ListCoding::Limits::fileBytes, &error);
    if (!start) {
        note_(QStringLiteral("liste illisible non mise de côté : ") + error);
        return std::nullopt;
    }
    return setAside(*start);
}

// ---- Both ------------------------------------------------------------------------------------------

// The same bytes in both folders (under one name or two) are one copy, given by its first place.
std::vector<KeptAside::Held> KeptAside::setAsideCopies() const
{
    std::vector<Held> found;
    for (const Place &place : places()) {
        if (place.rescues)
            continue;
        for (const FileSystem::Entry &entry : filesIn(place.folder, isSetAsideName)) {
            const QString path = pathIn(place.folder, entry.name);
            std::optional<QByteArray> bytes = readKept(path);
            // Bytes already found are skipped, so a copy in the working folder yields to the same
            // one in the local folder.
            if (!bytes || std::any_of(found.begin(), found.end(), [&](const Held &held) { return held.bytes == *bytes; }))
                continue;
            found.push_back(Held{path, std::move(*bytes), entry.modified.value_or(FileSystem::distantPast)});
        }
    }
    return found;
}

std::vector<KeptAside::Version> KeptAside::versions() const
{
    return shelved().versions;
}

KeptAside::Shelved KeptAside::shelved() const
{
    // A rescue that does not read appears in neither list, as damaged takes copies set aside only.
    Shelved found{rescues(), {}};
    for (const Held &held : setAsideCopies()) {
        try {
            found.versions.push_back(Version{held.file, ListCoding::decodeKept(held.bytes), false, held.kept, {}});
        } catch (const ListCoding::DecodeError &) {
            found.damaged.push_back(Damaged{held.file, held.kept});
        }
    }
    // Newest first, the reverse of rescues(); at equal times a rescue stays ahead of a copy set
    // aside.
    std::stable_sort(found.versions.begin(), found.versions.end(),
                     [](const Version &a, const Version &b) { return a.kept > b.kept; });
    std::stable_sort(found.damaged.begin(), found.damaged.end(),
                     [](const Damaged &a, const Damaged &b) { return a.kept > b.kept; });
    return found;
}

// Folders are compared as text, so a path must be written as this class gives it. The name test
// depends on the place: "liste-illisible-5.json" is known in the local folder, "abc.json" only in
// a rescue folder. Whether the file exists is not checked.
std::optional<KeptAside::Place> KeptAside::placeOf(const QString &file) const
{
    const QString folder = QFileInfo(file).path();
    const QString name = QFileInfo(file).fileName();
    for (const Place &place : places()) {
        if (place.folder == folder && (place.rescues ? isRescueName(name) : isSetAsideName(name)))
            return place;
    }
    return std::nullopt;
}

std::optional<KeptAside::Version> KeptAside::read(const QString &file) const
{
    const std::optional<Place> place = placeOf(file);
    return place ? readVersion(file, place->rescues) : std::nullopt;
}

bool KeptAside::isSetAside(const QString &file) const
{
    const std::optional<Place> place = placeOf(file);
    return place && !place->rescues;
}

QStringList KeptAside::forget(const QString &file) const
{
    const std::optional<Place> place = placeOf(file);
    if (!place)
        return {};
    // The file itself comes first and is tried even when its bytes cannot be read, in which case
    // no twins are looked for.
    QStringList twins{file};
    if (place->rescues) {
        (void)FileSystem::remove(basePath(file));
    } else if (const std::optional<QByteArray> bytes = readKept(file)) {
        // The file's own folder is searched too, as the same bytes may lie there under another
        // name. Leaving a twin would make the copy show up again in setAsideCopies().
        for (const Place &other : places()) {
            if (other.rescues)
                continue;
            for (const FileSystem::Entry &entry : filesIn(other.folder, isSetAsideName)) {
                const QString twin = pathIn(other.folder, entry.name);
                if (twin != file && entry.size == bytes->size() && readKept(twin) == bytes)
                    twins << twin;
            }
        }
    }
    QStringList gone;
    for (const QString &path : twins) {
        // A file that has already disappeared counts as gone, so the caller can drop it from what
        // it shows.
        if (FileSystem::remove(path) || !FileSystem::exists(path))
            gone << path;
        else
            note_(QStringLiteral("liste mise de côté impossible à enlever : ") + path);
    }
    return gone;
}

QSet<QString> KeptAside::pictures() const
{
    QSet<QString> pictures;
    for (const Place &place : places()) {
        // Works from the bytes rather than from versions(), so that damaged files count too; a
        // file that cannot be read adds no names.
        for (const FileSystem::Entry &entry : filesIn(place.folder, place.rescues ? isRescueName : isSetAsideName)) {
            if (const std::optional<QByteArray> bytes = readKept(pathIn(place.folder, entry.name)))
                pictures.unite(picturesNamedIn(*bytes));
        }
    }
    return pictures;
}
