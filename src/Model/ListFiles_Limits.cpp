// ListFiles: a list to write that holds more than a file may (copies of one list merged from several
// sheets) is written as lists that each fit. Nothing any copy added is dropped: what the list cannot
// hold goes into lists of its own beside it, written before the list itself, so that a write cut short
// leaves a piece in two lists rather than in none.
#include "Model/ListCoding.h"
#include "Model/ListFiles.h"
#include "Model/StorageFolders.h"

#include <cerrno>

int ListFiles::fitToLimits(Merge &merge)
{
    if (ListCoding::fits(merge.mine))
        return 0;
    std::vector<WishList> parts = ListCoding::split(merge.mine);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        FileSystem::Error failure{EINVAL, {}};
        try {
            const QByteArray bytes = ListCoding::encode(parts[i]);
            if (FileSystem::writeAtomically(folders_.listPath(parts[i].id), bytes, &failure)) {
                merge.splitOff.push_back(parts[i].id);
                for (const WishItem &item : parts[i].items)
                    merge.moved.insert(item.id);
                for (const Sticker &sticker : parts[i].stickers)
                    merge.moved.insert(sticker.id);
                std::lock_guard guard(lock_);
                base_[parts[i].id] = Base{bytes, parts[i]}; // its stamp left unseen: a look reports a new list
                continue;
            }
        } catch (const ListCoding::EncodeError &error) {
            failure.text = QString::fromUtf8(error.what());
        }
        note(QStringLiteral("suite de liste impossible à écrire : ") + failure.text);
        dropSplitOff(merge);
        return failure.code;
    }
    merge.mine = std::move(parts.front());
    merge.bytes = ListCoding::encode(merge.mine);
    note(QStringLiteral("liste trop grande pour un fichier, suite dans ") + QString::number(parts.size() - 1) +
         QStringLiteral(" autre(s) liste(s)"));
    return 0;
}

void ListFiles::dropSplitOff(const Merge &merge)
{
    for (const QUuid &id : merge.splitOff) {
        (void)FileSystem::remove(folders_.listPath(id));
        std::lock_guard guard(lock_);
        base_.erase(id);
    }
}

void ListFiles::withoutMoved(Merge &merge) const
{
    std::set<QUuid> moved;
    {
        std::lock_guard guard(lock_);
        if (const auto found = moved_.find(merge.id); found != moved_.end())
            moved = found->second;
    }
    if (moved.empty())
        return;
    const auto drop = [&](WishList &list) {
        std::erase_if(list.items, [&](const WishItem &item) { return moved.count(item.id) > 0; });
        std::erase_if(list.stickers, [&](const Sticker &sticker) { return moved.count(sticker.id) > 0; });
    };
    const std::size_t pieces = merge.mine.items.size() + merge.mine.stickers.size();
    drop(merge.mine);
    if (merge.base)
        drop(*merge.base);
    if (merge.mine.items.size() + merge.mine.stickers.size() != pieces)
        merge.bytes = ListCoding::encode(merge.mine);
}
