// Storage: the list files, the open-list record and the picture files.
#include "Model/ListCoding.h"
#include "Model/Storage.h"
#include "Model/StorageFiles.h"
#include "Platform/Clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

using namespace StorageFiles;

namespace {

const QString openListKey = QStringLiteral("listeOuverte");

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

// Newest first; sorted through indices so that equal dates keep the listing order.
std::vector<Storage::Summary> newestFirst(std::vector<Storage::Summary> summaries)
{
    std::vector<size_t> order(summaries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return summaries[a].modified > summaries[b].modified; });
    std::vector<Storage::Summary> sorted;
    sorted.reserve(summaries.size());
    for (const size_t i : order)
        sorted.push_back(std::move(summaries[i]));
    return sorted;
}

} // namespace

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
    QString error;
    if (!unchanged) {
        if (!FileSystem::writeAtomically(path, bytes, &error)) {
            note(QStringLiteral("enregistrement impossible : ") + error);
            return false;
        }
        const FileTime date = modificationDate(path);
        std::lock_guard guard(lock_);
        written_[list.id] = bytes;
        known_[list.id] = date;
    }
    if (mirrorsLegacyFile_ && currentID() == list.id &&
        !FileSystem::writeAtomically(localPath(legacyName), bytes, &error))
        note(QStringLiteral("copie en liste.json impossible : ") + error);
    return true;
}

std::optional<WishList> Storage::load(const QUuid &id)
{
    const QString path = listPath(id);
    const std::optional<QByteArray> bytes = FileSystem::readRegular(path);
    std::optional<WishList> list;
    if (bytes) {
        try {
            list = ListCoding::decode(*bytes, id);
        } catch (const ListCoding::DecodeError &) {
            quarantine(path, bytes->size());
        }
    }
    if (!list) {
        std::lock_guard guard(lock_);
        written_.erase(id); // whatever is there now is not what was written
        return std::nullopt;
    }
    const FileTime date = modificationDate(path);
    std::lock_guard guard(lock_);
    written_[id] = *bytes;
    known_[id] = date;
    return list;
}

// An undecodable list file is copied aside into the local folder with its date, once for a given
// file: a copy of the same size, date and bytes already there is enough.
void Storage::quarantine(const QString &path, qint64 size)
{
    const std::optional<FileTime> date = FileSystem::modificationTime(path);
    const QString prefix = QStringLiteral("liste-illisible-");
    std::optional<QByteArray> bytes;
    for (const FileSystem::Entry &entry :
         FileSystem::list(localFolder_).value_or(std::vector<FileSystem::Entry>{})) {
        if (entry.kind != FileSystem::Kind::regular || !entry.name.startsWith(prefix) || entry.size != size ||
            !date || entry.modified != date)
            continue;
        if (!bytes)
            bytes = FileSystem::readRegular(path);
        if (bytes && FileSystem::readRegular(localPath(entry.name)) == bytes)
            return;
    }
    const qint64 seconds = clock_->now().toSecsSinceEpoch();
    const QString name = prefix + QString::number(seconds) + jsonSuffix;
    QString error;
    if (!FileSystem::copyRegular(path, localPath(name), &error))
        note(QStringLiteral("liste illisible non mise de côté : ") + error);
}

void Storage::remove(const QUuid &id)
{
    const QString path = listPath(id);
    if (!FileSystem::remove(path) && FileSystem::exists(path))
        note(QStringLiteral("liste impossible à jeter : ") + ListCoding::uuidText(id));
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
    return int(listFileNames(listsFolder()).size());
}

QStringList Storage::listFileNames(const QString &listsFolder)
{
    QStringList names;
    for (const FileSystem::Entry &entry :
         FileSystem::list(listsFolder).value_or(std::vector<FileSystem::Entry>{})) {
        const std::optional<QString> base = jsonBaseName(entry.name);
        if (base && listIdFromName(*base))
            names.append(entry.name);
    }
    return names;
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
        const std::optional<WishList> list = readListFile(pathIn(lists, entry.name), id);
        if (!list)
            continue;
        result.push_back(Summary{*id, list->title, int(list->items.size()),
                                 entry.modified.value_or(FileSystem::distantPast), previewOf(*list),
                                 list->paper});
    }
    return newestFirst(std::move(result));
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

// ---- The open-list record ------------------------------------------------------------------------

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

// ---- Pictures ------------------------------------------------------------------------------------

QString Storage::saveImage(const QByteArray &data, const QString &fileExtension)
{
    const QString name = ListCoding::uuidText(QUuid::createUuid()) + QLatin1Char('.') + fileExtension;
    if (!ListCoding::isSafePictureName(name) || fileExtension.isEmpty())
        throw WriteError("Invalid argument");
    QString error;
    if (!FileSystem::writeAtomically(pathIn(imagesFolder(), name), data, &error))
        throw WriteError(error.toStdString());
    std::lock_guard guard(lock_);
    ++knownImageCount_;
    return name;
}
