/*
 * Builds the rows of the library from what the list files and the kept copies hold on disk. Lists
 * and kept versions that read go through the same summary, damaged copies get a nearly blank one,
 * and both shelves pass through one stable sort by date. Nothing is cached: each call reads again.
 * The newest list is found by walking the sorted summaries, then reading that list by its id.
 */
#include "Model/ListShelves.h"

#include "Model/KeptAside.h"
#include "Model/ListFiles.h"

#include <algorithm>
#include <numeric>

namespace {

// The gift highest on the sheet (smallest y, then smallest x, then first).
std::optional<QString> previewOf(const WishList &list)
{
    // Points into list.items, which stays untouched during the walk. With gifts at (x 50, y 10),
    // (20, 10) and (0, 30), the second wins: same height as the first, but further left.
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

// The date comes from the caller because its source differs: the file's modification time for a
// saved list, the moment of keeping for a kept version.
ListShelves::Summary summaryOf(const WishList &list, FileSystem::FileTime date)
{
    return ListShelves::Summary{list.id, list.title, int(list.items.size()), date, previewOf(list), list.paper};
}

// Newest first, equal dates in their order; the rows are moved once each (sorting them in place has
// GCC warn of a moved optional it cannot follow).
template <typename Row, typename Date> std::vector<Row> newestFirst(std::vector<Row> rows, Date date)
{
    // Indexes are sorted instead of rows: dates 5, 9, 5 give the order 1, 0, 2, the two fives
    // staying as they came.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return date(rows[a]) > date(rows[b]); });
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once, so no row is read after it was moved from; the dates are no longer
    // needed here.
    for (const std::size_t i : order)
        sorted.push_back(std::move(rows[i]));
    return sorted;
}

} // namespace

// Lists still to write are dated now; equal dates keep the listing order.
std::vector<ListShelves::Summary> ListShelves::summaries(const ListFiles &files)
{
    const ListFiles::Listing listing = files.read(ListFiles::Query{std::nullopt, ListFiles::Contents::lists});
    std::vector<Summary> result;
    for (const ListFiles::Found &found : listing.lists) {
        // A file found without a list that decodes gets no row.
        if (const std::optional<WishList> &list = found.list)
            result.push_back(summaryOf(*list, found.stamp.modified));
    }
    return newestFirst(std::move(result), [](const Summary &summary) { return summary.modified; });
}

std::vector<ListShelves::Kept> ListShelves::keptAside(const KeptAside &kept)
{
    std::vector<Kept> found;
    const KeptAside::Shelved shelved = kept.shelved();
    // Readable versions go in before damaged copies, so at equal dates the stable sort leaves them
    // first.
    for (const KeptAside::Version &version : shelved.versions)
        found.push_back(Kept{version.file, summaryOf(version.list, version.kept), version.rescued, false});
    // With no list to describe, the row has a null id, an empty title and no gifts; the file name
    // is what identifies it.
    for (const KeptAside::Damaged &damaged : shelved.damaged)
        found.push_back(Kept{damaged.file, Summary{{}, {}, 0, damaged.kept, {}, PaperStyle::seyes}, false, true});
    return newestFirst(std::move(found), [](const Kept &row) { return row.summary.modified; });
}

ListShelves ListShelves::read(const ListFiles &files, const KeptAside &kept)
{
    return ListShelves{summaries(files), keptAside(kept)};
}

std::optional<WishList> ListShelves::newest(const ListFiles &files)
{
    for (const Summary &summary : summaries(files)) {
        // Summaries do not carry the list itself, so it is read again here. One that no longer
        // reads by then is passed over for the next newest.
        if (std::optional<WishList> list = files.peek(summary.id))
            return list;
    }
    return std::nullopt;
}
