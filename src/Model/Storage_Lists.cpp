// Storage: what callers read of the lists, all through the one read of ListFiles.
#include "Model/Storage.h"

#include "Model/ListCoding.h"

#include <algorithm>


using namespace StorageFiles;

namespace {

// The gift highest on the sheet (smallest y, then smallest x, then first).
std::optional<QString> previewOf(const WishList &list)
{
    // Stays null only while no gift has been seen. The comparisons are strict, so a tie keeps the
    // earlier gift: centres (200, 40), (90, 40), (90, 40) give the second.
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
    // Sorting positions leaves summaries unmoved while the comparison reads their dates. Dates 3,
    // 5, 5 give the order 1, 2, 0.
    std::vector<size_t> order(summaries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return summaries[a].modified > summaries[b].modified; });
    std::vector<Storage::Summary> sorted;
    sorted.reserve(summaries.size());
    // Each index occurs once in order, so no summary is moved from twice.
    for (const size_t i : order)
        sorted.push_back(std::move(summaries[i]));
    return sorted;
}

} // namespace

bool Storage::exists(const QUuid &id) const
{
    return !files_.read(ListFiles::Query{id}).lists.empty();
}

// Counts every entry found, while summaries() drops those that came without a list, so the two can
// differ.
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
        // An entry found without its list has no title or gifts to show and is left out.
        if (const std::optional<WishList> &list = found.list)
            result.push_back(Summary{found.id, list->title, int(list->items.size()), found.stamp.modified, previewOf(*list),
                                     list->paper});
    }
    return newestFirst(std::move(result));
}

// Tries the remembered list, then the newest one, then makes a new one, so the caller gets a list
// in every case.
WishList Storage::loadCurrent()
{
    if (const std::optional<QUuid> id = currentID()) {
        // Called for a list that cannot be read: it leaves a note and keeps the details in
        // unreadable_. The search then goes on below when load() gives nothing.
        const auto told = [this](const ListFiles::Unreadable &unreadable) {
            note_(QStringLiteral("liste ouverte illisible, mise de côté : ") +
                  unreadable.copy.value_or(QStringLiteral("(copie impossible)")));
            unreadable_ = unreadable;
        };
        if (std::optional<WishList> list = files_.load(*id, told))
            return *list;
    }
    const std::vector<Summary> all = summaries();
    if (!all.empty()) {
        // Only the newest is tried. If it does not load, a new list is made rather than an older
        // one opened.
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

// Follows the order of loadCurrent() but changes nothing: the remembered id stays as it is, and
// with no list at all the answer is none instead of a new list.
std::optional<WishList> Storage::peekCurrent() const
{
    if (const std::optional<QUuid> id = currentID()) {
        if (std::optional<WishList> list = peek(*id))
            return list;
    }
    const std::vector<Summary> all = summaries();
    return all.empty() ? std::nullopt : peek(all.front().id);
}

// ---- Lists put in safety or set aside --------------------------------------------------------------

void Storage::rescueUnwritten(const WishList &latest)
{
    // The flush has to precede holds(), which would otherwise be asked while writes are still
    // queued.
    files_.flush();
    if (!files_.holds(latest))
        rescue(latest);
}

std::vector<Storage::Kept> Storage::keptAside() const
{
    std::vector<Kept> kept;
    for (const KeptAside::Version &version : kept_.versions()) {
        const WishList &list = version.list;
        // The date the version was kept stands where a summary has its modification date, and the
        // order is that of versions().
        kept.push_back(Kept{version.file,
                            Summary{list.id, list.title, int(list.items.size()), version.kept, previewOf(list), list.paper},
                            version.rescued});
    }
    return kept;
}
