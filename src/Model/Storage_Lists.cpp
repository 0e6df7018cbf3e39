// Storage: what callers read of the lists, all through the one read of ListFiles.
#include "Model/Storage.h"

#include "Model/ListCoding.h"

#include <QStandardPaths>
#include <algorithm>


using namespace StorageFiles;

namespace {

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

bool Storage::exists(const QUuid &id) const
{
    return !files_.read(ListFiles::Query{id}).lists.empty();
}

int Storage::listCount() const
{
    return int(files_.read(ListFiles::Query{}).lists.size());
}

// Lists still to write are dated now.
std::vector<Storage::Summary> Storage::summaries() const
{
    const ListFiles::Listing listing = files_.read(ListFiles::Query{std::nullopt, ListFiles::Contents::lists});
    std::vector<Summary> result;
    for (const ListFiles::Found &found : listing.lists) {
        if (const std::optional<WishList> &list = found.list)
            result.push_back(Summary{found.id, list->title, int(list->items.size()), found.stamp.modified, previewOf(*list),
                                     list->paper});
    }
    return newestFirst(std::move(result));
}

WishList Storage::loadCurrent()
{
    if (const std::optional<QUuid> id = currentID()) {
        std::optional<ListFiles::Unreadable> unreadable;
        if (std::optional<WishList> list = files_.load(*id, &unreadable))
            return *list;
        if (unreadable) {
            note_(QStringLiteral("liste ouverte illisible, mise de côté : ") +
                  unreadable->copy.value_or(QStringLiteral("(copie impossible)")));
            unreadable_ = std::move(unreadable);
        }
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

std::optional<WishList> Storage::peekCurrent() const
{
    if (const std::optional<QUuid> id = currentID()) {
        if (std::optional<WishList> list = peek(*id))
            return list;
    }
    const std::vector<Summary> all = summaries();
    return all.empty() ? std::nullopt : peek(all.front().id);
}

// ---- Lists put in safety ---------------------------------------------------------------------------

namespace {

// The record of what was put in safety, read and removed by the next launch.
QString rescueRecord()
{
    return Storage::rescueFolder() + QStringLiteral("/.a-dire");
}

} // namespace

QString Storage::rescueFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Hollyquill/Listes de secours");
}

std::optional<QString> Storage::rescue(const WishList &list)
{
    QByteArray bytes;
    try {
        bytes = ListCoding::encode(list);
    } catch (const ListCoding::EncodeError &error) {
        note_(QStringLiteral("liste non mise à l'abri : ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
    const QString path = pathIn(rescueFolder(), ListCoding::uuidText(list.id) + jsonSuffix);
    QString error;
    if (!FileSystem::makeFolders(rescueFolder(), &error) || !FileSystem::writeAtomically(path, bytes, &error) ||
        !FileSystem::writeAtomically(rescueRecord(), path.toUtf8(), &error)) {
        note_(QStringLiteral("liste non mise à l'abri : ") + error);
        return std::nullopt;
    }
    note_(QStringLiteral("liste mise à l'abri : ") + path);
    return path;
}

std::optional<QString> Storage::takeRescued()
{
    const std::optional<QByteArray> record = FileSystem::readRegular(rescueRecord(), nullptr, 64 * 1024);
    if (!record)
        return std::nullopt;
    if (!FileSystem::remove(rescueRecord()))
        note_(QStringLiteral("relevé des listes mises à l'abri non effacé"));
    return QString::fromUtf8(*record);
}
