/*
 * Gives the wish list model its stored names, link addresses, new lists and merge rules. The
 * toString() functions are the single source of the names: reading one back compares the text with
 * the name of each case in the all...() arrays. Merging goes through merged() when a common
 * earlier version is known, and through union_() when there is none. Both build a new list and
 * leave their arguments untouched.
 */
#include "Model/WishList.h"

#include <algorithm>

#include "Import/WebAddress.h"
#include "Support/Langue.h"

namespace {

// Linear search through toString(), so the match is exact and an unknown text gives none. A new
// enum case needs both its name in toString() and a place in the array, or its stored name cannot
// be read back.
template <typename Enum, std::size_t N>
std::optional<Enum> caseNamed(const std::array<Enum, N> &all, const QString &text)
{
    for (Enum e : all) {
        if (toString(e) == text)
            return e;
    }
    return std::nullopt;
}

} // namespace

const std::array<PaperStyle, 4> &allPaperStyles()
{
    static const std::array<PaperStyle, 4> all{PaperStyle::seyes, PaperStyle::kraft, PaperStyle::journal,
                                               PaperStyle::sapin};
    return all;
}

const std::array<TapeStyle, 5> &allTapeStyles()
{
    static const std::array<TapeStyle, 5> all{TapeStyle::scotch, TapeStyle::candyCane, TapeStyle::greenDots,
                                              TapeStyle::gold, TapeStyle::kraft};
    return all;
}

const std::array<StickerKind, 12> &allStickerKinds()
{
    static const std::array<StickerKind, 12> all{
        StickerKind::star,  StickerKind::heart,  StickerKind::snowflake, StickerKind::tree,
        StickerKind::gift,  StickerKind::bell,   StickerKind::sparkles,  StickerKind::moon,
        StickerKind::teddy, StickerKind::dotRed, StickerKind::dotGreen,  StickerKind::dotGold};
    return all;
}

QString toString(PaperStyle style)
{
    switch (style) {
    case PaperStyle::seyes:
        return QStringLiteral("seyes");
    case PaperStyle::kraft:
        return QStringLiteral("kraft");
    case PaperStyle::journal:
        return QStringLiteral("journal");
    case PaperStyle::sapin:
        return QStringLiteral("sapin");
    }
    // Reached only by a value outside the enum, since each case returns above.
    return {};
}

QString toString(TapeStyle style)
{
    switch (style) {
    case TapeStyle::scotch:
        return QStringLiteral("scotch");
    case TapeStyle::candyCane:
        return QStringLiteral("candyCane");
    case TapeStyle::greenDots:
        return QStringLiteral("greenDots");
    case TapeStyle::gold:
        return QStringLiteral("gold");
    case TapeStyle::kraft:
        return QStringLiteral("kraft");
    }
    return {};
}

QString toString(StickerKind kind)
{
    switch (kind) {
    case StickerKind::star:
        return QStringLiteral("star");
    case StickerKind::heart:
        return QStringLiteral("heart");
    case StickerKind::snowflake:
        return QStringLiteral("snowflake");
    case StickerKind::tree:
        return QStringLiteral("tree");
    case StickerKind::gift:
        return QStringLiteral("gift");
    case StickerKind::bell:
        return QStringLiteral("bell");
    case StickerKind::sparkles:
        return QStringLiteral("sparkles");
    case StickerKind::moon:
        return QStringLiteral("moon");
    case StickerKind::teddy:
        return QStringLiteral("teddy");
    case StickerKind::dotRed:
        return QStringLiteral("dotRed");
    case StickerKind::dotGreen:
        return QStringLiteral("dotGreen");
    case StickerKind::dotGold:
        return QStringLiteral("dotGold");
    }
    return {};
}

std::optional<PaperStyle> paperStyleFrom(const QString &text)
{
    return caseNamed(allPaperStyles(), text);
}

std::optional<TapeStyle> tapeStyleFrom(const QString &text)
{
    return caseNamed(allTapeStyles(), text);
}

std::optional<StickerKind> stickerKindFrom(const QString &text)
{
    return caseNamed(allStickerKinds(), text);
}

// Keeps the text as typed instead of QUrl's normalised form. A blank link, or one that is still
// invalid behind the prefix, gives none.
std::optional<QString> WishItem::linkAddress() const
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl asWritten(trimmed, QUrl::TolerantMode);
    // A scheme alone proves little: "host:8080" parses with "host" as its scheme. Anything that is
    // not a web address therefore falls through to the prefix.
    if (asWritten.isValid() && !asWritten.scheme().isEmpty()) {
        if (WebAddress::isWeb(asWritten))
            return trimmed;
    }
    const QString prefixed = QStringLiteral("https://") + trimmed;
    if (!QUrl(prefixed, QUrl::TolerantMode).isValid())
        return std::nullopt;
    return prefixed;
}

std::optional<QUrl> WishItem::linkURL() const
{
    const std::optional<QString> address = linkAddress();
    if (!address)
        return std::nullopt;
    return QUrl(*address, QUrl::TolerantMode);
}

WishList WishList::makeNew()
{
    WishList list;
    // Set by hand because a WishList starts with a null id, unlike a gift or a sticker, which
    // draws its own.
    list.id = QUuid::createUuid();
    list.title = Langue::texte(QStringLiteral("Hollyquill"));
    list.greeting = Langue::texte(QStringLiteral("Cher Père Noël,"));
    list.message = Langue::texte(
        QStringLiteral("Cette année, j'ai été très sage ! Voici ce qui me ferait vraiment plaisir :"));
    list.signature = Langue::texte(QStringLiteral("Plein de bisous !"));
    list.paper = PaperStyle::seyes;
    return list;
}

namespace {

// Appends every element of extra whose id the original elements lack (checked against the originals only).
template <typename Element> void appendNew(std::vector<Element> &elements, const std::vector<Element> &extra)
{
    // Collected before anything is appended, so the ids of extra are never compared with each
    // other.
    QSet<QUuid> ids;
    ids.reserve(qsizetype(elements.size()));
    for (const Element &e : elements)
        ids.insert(e.id);
    for (const Element &e : extra) {
        if (!ids.contains(e.id))
            elements.push_back(e);
    }
}

} // namespace

bool WishList::holds(const QUuid &piece) const
{
    return std::any_of(items.begin(), items.end(), [&](const WishItem &item) { return item.id == piece; }) ||
           std::any_of(stickers.begin(), stickers.end(), [&](const Sticker &sticker) { return sticker.id == piece; });
}

// The id, texts and paper are those of a; b only adds pieces. Its extra gifts land at the end,
// which draws them on top of a's.
WishList WishList::union_(const WishList &a, const WishList &b)
{
    WishList result = a;
    appendNew(result.items, b.items);
    appendNew(result.stickers, b.stickers);
    return result;
}

WishList WishList::merged(const WishList &base, const WishList &mine, const WishList &theirs)
{
    // Starting from theirs brings in every change made elsewhere; the steps below only put back
    // what was changed here.
    WishList result = theirs;
    if (mine == base)
        return result;
    // Reached only when mine differs from base; the early return above leaves theirs with its own
    // id.
    result.id = mine.id;
    // A field changed here keeps its local value; one changed only elsewhere comes in.
    if (mine.title != base.title)
        result.title = mine.title;
    if (mine.greeting != base.greeting)
        result.greeting = mine.greeting;
    if (mine.message != base.message)
        result.message = mine.message;
    if (mine.signature != base.signature)
        result.signature = mine.signature;
    if (mine.paper != base.paper)
        result.paper = mine.paper;
    // With base [A, B], theirs [A, B] and mine [B changed, C], the result is [B changed, C]: A was
    // removed here and untouched elsewhere, B was changed only here, and C is new. Had A also been
    // changed elsewhere, it would have stayed, since a change outweighs a removal.
    result.items = mergedElements(base.items, mine.items, theirs.items);
    result.stickers = mergedElements(base.stickers, mine.stickers, theirs.stickers);
    return result;
}
