#include "Model/ListShelves.h"

#include "Model/KeptAside.h"
#include "Model/ListFiles.h"

#include <algorithm>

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

ListShelves::Summary summaryOf(const WishList &list, FileSystem::FileTime date)
{
    return ListShelves::Summary{list.id, list.title, int(list.items.size()), date, previewOf(list), list.paper};
}

} // namespace

// Lists still to write are dated now; equal dates keep the listing order.
std::vector<ListShelves::Summary> ListShelves::summaries(const ListFiles &files)
{
    const ListFiles::Listing listing = files.read(ListFiles::Query{std::nullopt, ListFiles::Contents::lists});
    std::vector<Summary> result;
    for (const ListFiles::Found &found : listing.lists) {
        if (const std::optional<WishList> &list = found.list)
            result.push_back(summaryOf(*list, found.stamp.modified));
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Summary &a, const Summary &b) { return a.modified > b.modified; });
    return result;
}

std::vector<ListShelves::Kept> ListShelves::keptAside(const KeptAside &kept)
{
    std::vector<Kept> result;
    for (const KeptAside::Version &version : kept.versions())
        result.push_back(Kept{version.file, summaryOf(version.list, version.kept), version.rescued, false});
    for (const KeptAside::Damaged &damaged : kept.damaged())
        result.push_back(Kept{damaged.file, Summary{{}, {}, 0, damaged.kept, {}, PaperStyle::seyes}, false, true});
    std::stable_sort(result.begin(), result.end(),
                     [](const Kept &a, const Kept &b) { return a.summary.modified > b.summary.modified; });
    return result;
}

ListShelves ListShelves::read(const ListFiles &files, const KeptAside &kept)
{
    return ListShelves{summaries(files), keptAside(kept)};
}

std::optional<WishList> ListShelves::newest(const ListFiles &files)
{
    for (const Summary &summary : summaries(files)) {
        if (std::optional<WishList> list = files.peek(summary.id))
            return list;
    }
    return std::nullopt;
}
