// ListCoding: what one file may hold, and a list too large for one made into lists that each fit.
#include "Model/ListCoding.h"

#include "Support/Langue.h"

namespace ListCoding {

bool fits(const WishList &list)
{
    return list.items.size() <= Limits::gifts && list.stickers.size() <= Limits::stickers;
}

std::vector<WishList> split(const WishList &list)
{
    std::vector<WishList> parts;
    std::size_t gifts = 0, stickers = 0;
    do {
        WishList part = list;
        if (!parts.empty()) {
            part.id = QUuid::createUuid();
            part.title = Langue::texte(QStringLiteral("%1 (suite)")).arg(list.title).left(Limits::textLength);
        }
        const std::size_t giftsHere = std::min(Limits::gifts, list.items.size() - gifts);
        const std::size_t stickersHere = std::min(Limits::stickers, list.stickers.size() - stickers);
        part.items.assign(list.items.begin() + qsizetype(gifts), list.items.begin() + qsizetype(gifts + giftsHere));
        part.stickers.assign(list.stickers.begin() + qsizetype(stickers),
                             list.stickers.begin() + qsizetype(stickers + stickersHere));
        gifts += giftsHere;
        stickers += stickersHere;
        parts.push_back(std::move(part));
    } while (gifts < list.items.size() || stickers < list.stickers.size());
    return parts;
}

} // namespace ListCoding
