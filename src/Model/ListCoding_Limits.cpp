// ListCoding: what one file may hold, checked before a write with the reader's own limits, and a list
// too large for one file carried on in its suites.
#include "Model/ListCoding.h"

#include "Support/Langue.h"

#include <QSet>

namespace ListCoding {

namespace {

bool textFits(const QString &text)
{
    return text.size() <= Limits::textLength;
}

// Cut at the limit, never between the two halves of a character.
bool cutText(QString &text)
{
    if (textFits(text))
        return false;
    qsizetype end = Limits::textLength;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    text.truncate(end);
    return true;
}

// Every n-th point, n as small as keeps the outline within the limit; the first point stays.
void thin(std::vector<Point> &outline)
{
    const std::size_t count = outline.size();
    if (count <= Limits::polygonPoints)
        return;
    std::vector<Point> kept;
    kept.reserve(Limits::polygonPoints);
    for (std::size_t i = 0; i < Limits::polygonPoints; ++i)
        kept.push_back(outline[i * count / Limits::polygonPoints]);
    outline = std::move(kept);
}

bool giftFits(const WishItem &gift)
{
    return textFits(gift.imageFile) && textFits(gift.title) && textFits(gift.price) && textFits(gift.link) &&
           gift.cutPolygon.size() <= Limits::polygonPoints;
}

template <typename Piece>
void addIds(QSet<QUuid> &ids, const std::vector<Piece> &pieces)
{
    for (const Piece &piece : pieces)
        ids.insert(piece.id);
}

// The list's pieces of one kind: those a suite holds are noted, the others fill first up to most, the
// rest is over.
template <typename Piece>
std::vector<Piece> share(const std::vector<Piece> &pieces, const QSet<QUuid> &inSuites, std::size_t most,
                         std::vector<Piece> &first, std::vector<QUuid> &held)
{
    std::vector<Piece> over;
    for (const Piece &piece : pieces) {
        if (inSuites.contains(piece.id))
            held.push_back(piece.id);
        else if (first.size() < most)
            first.push_back(piece);
        else
            over.push_back(piece);
    }
    return over;
}

// Moves what fits of over[from...] into pieces, up to most; gives how many were moved.
template <typename Piece>
std::size_t fill(std::vector<Piece> &pieces, const std::vector<Piece> &over, std::size_t from, std::size_t most)
{
    std::size_t moved = 0;
    while (from + moved < over.size() && pieces.size() < most)
        pieces.push_back(over[from + moved++]);
    return moved;
}

} // namespace

bool fits(const WishList &list)
{
    if (list.items.size() > Limits::gifts || list.stickers.size() > Limits::stickers)
        return false;
    if (!textFits(list.title) || !textFits(list.greeting) || !textFits(list.message) || !textFits(list.signature))
        return false;
    return std::all_of(list.items.begin(), list.items.end(), giftFits);
}

bool fitsBytes(const QByteArray &bytes)
{
    return bytes.size() <= Limits::fileBytes;
}

WishList trimmed(const WishList &list, bool *cut)
{
    WishList result = list;
    bool any = false;
    for (QString *text : {&result.title, &result.greeting, &result.message, &result.signature})
        any |= cutText(*text);
    any |= std::erase_if(result.items, [](const WishItem &gift) { return !textFits(gift.imageFile); }) > 0;
    for (WishItem &gift : result.items) {
        for (QString *text : {&gift.title, &gift.price, &gift.link})
            any |= cutText(*text);
        thin(gift.cutPolygon);
    }
    if (cut)
        *cut = any;
    return result;
}

QUuid suiteId(const QUuid &of, int number)
{
    static const QUuid space = QUuid::fromString(QStringLiteral("{6b1c1f0e-3f5a-4d2b-9e07-5c1d2a7f0b31}"));
    return QUuid::createUuidV5(space, uuidText(of) + QLatin1Char('/') + QString::number(number));
}

Split split(const WishList &list, const std::vector<std::optional<WishList>> &held)
{
    QSet<QUuid> inSuites;
    for (const std::optional<WishList> &suite : held) {
        if (suite) {
            addIds(inSuites, suite->items);
            addIds(inSuites, suite->stickers);
        }
    }
    Split result;
    result.first = list;
    result.first.items.clear();
    result.first.stickers.clear();
    const std::vector<WishItem> gifts = share(list.items, inSuites, Limits::gifts, result.first.items, result.held);
    const std::vector<Sticker> stickers =
        share(list.stickers, inSuites, Limits::stickers, result.first.stickers, result.held);
    std::size_t g = 0, s = 0;
    for (int number = 1; g < gifts.size() || s < stickers.size(); ++number) {
        const std::size_t at = std::size_t(number - 1);
        WishList suite = at < held.size() && held[at] ? *held[at] : list;
        if (!(at < held.size() && held[at])) {
            suite.id = suiteId(list.id, number);
            suite.title = Langue::texte(QStringLiteral("%1 (suite)")).arg(list.title).left(Limits::textLength);
            suite.items.clear();
            suite.stickers.clear();
        }
        const std::size_t movedGifts = fill(suite.items, gifts, g, Limits::gifts);
        const std::size_t movedStickers = fill(suite.stickers, stickers, s, Limits::stickers);
        if (movedGifts + movedStickers == 0)
            continue; // full already
        for (std::size_t i = g; i < g + movedGifts; ++i)
            result.held.push_back(gifts[i].id);
        for (std::size_t i = s; i < s + movedStickers; ++i)
            result.held.push_back(stickers[i].id);
        g += movedGifts;
        s += movedStickers;
        result.suites.push_back(std::move(suite));
    }
    return result;
}

} // namespace ListCoding
