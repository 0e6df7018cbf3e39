#pragma once

#include "Model/Point.h"
#include "Model/Sheet.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <array>
#include <optional>
#include <vector>

enum class PaperStyle { seyes, kraft, journal, sapin };
enum class TapeStyle { scotch, candyCane, greenDots, gold, kraft };
enum class StickerKind {
    star,
    heart,
    snowflake,
    tree,
    gift,
    bell,
    sparkles,
    moon,
    teddy,
    dotRed,
    dotGreen,
    dotGold
};

// Every case in declaration order.
const std::array<PaperStyle, 4> &allPaperStyles();
const std::array<TapeStyle, 5> &allTapeStyles();
const std::array<StickerKind, 12> &allStickerKinds();

// The stored string of a case (its name).
QString toString(PaperStyle style);
QString toString(TapeStyle style);
QString toString(StickerKind kind);

// The case whose stored string is exactly text (case-sensitive), or none.
std::optional<PaperStyle> paperStyleFrom(const QString &text);
std::optional<TapeStyle> tapeStyleFrom(const QString &text);
std::optional<StickerKind> stickerKindFrom(const QString &text);

// One cut-out gift on the sheet. Positions and lengths in page points, angles in degrees.
struct WishItem {
    QUuid id = QUuid::createUuid();
    QString imageFile;             // file name of the cut-out picture
    double imageAspect = 1;        // width / height of the picture
    std::vector<Point> cutPolygon; // in the unit square of the picture frame, y down
    Point center = Sheet::centre;
    double width = 180;
    double rotation = 0;
    QString title;
    QString price;
    QString link;
    TapeStyle tape = TapeStyle::scotch;
    double tapeAngle = 0;
    double tapeOffset = 0; // fraction of a quarter of the piece's width, positive to the right
    QDateTime addedAt = QDateTime::currentDateTimeUtc();

    // The link as a web address: http(s) as written, anything else behind "https://"; none when blank.
    // QUrl lower-cases the scheme and host; linkAddress() gives the address text as written.
    std::optional<QUrl> linkURL() const;
    // The text of the address linkURL() stands for: the trimmed link, or "https://" + trimmed link.
    std::optional<QString> linkAddress() const;

    bool operator==(const WishItem &) const = default;
};

// One sticker on the sheet.
struct Sticker {
    QUuid id = QUuid::createUuid();
    StickerKind kind = StickerKind::star;
    Point center;
    double size = 0;
    double rotation = 0;

    bool operator==(const Sticker &) const = default;
};

// One wish list: a value, copied whole.
struct WishList {
    QUuid id;
    QString title;
    QString greeting;
    QString message;
    QString signature;
    PaperStyle paper = PaperStyle::seyes;
    std::vector<WishItem> items; // drawing order, last on top
    std::vector<Sticker> stickers;

    bool operator==(const WishList &) const = default;
    // Whether one of its gifts or stickers has that id.
    bool holds(const QUuid &piece) const;

    // A new empty list: fresh id, texts in the interface language in force now.
    static WishList makeNew();

    // ---- Merging: the rules for lists edited in two places ---------------------------------------
    // a with every gift and sticker of b whose id a lacks appended, in b's order.
    static WishList union_(const WishList &a, const WishList &b);

    // Three-way merge of a list edited here (mine) and elsewhere (theirs) since base: theirs when
    // mine is base; otherwise theirs under mine's id, each text and the paper changed here keeping
    // mine's value, and the gifts and stickers merged by mergedElements.
    static WishList merged(const WishList &base, const WishList &mine, const WishList &theirs);

    // Three-way merge of one kind of element (gifts or stickers) by id:
    // theirs' order first, then what only mine holds; a side that changed an element wins whole,
    // mine winning when both did.
    template <typename Element>
    static std::vector<Element> mergedElements(const std::vector<Element> &base,
                                               const std::vector<Element> &mine,
                                               const std::vector<Element> &theirs);
};

template <typename Element>
std::vector<Element> WishList::mergedElements(const std::vector<Element> &base,
                                              const std::vector<Element> &mine,
                                              const std::vector<Element> &theirs)
{
    // The last element with an id is the one that counts.
    auto index = [](const std::vector<Element> &elements) {
        QHash<QUuid, const Element *> byId;
        byId.reserve(qsizetype(elements.size()));
        for (const Element &e : elements)
            byId.insert(e.id, &e);
        return byId;
    };
    const QHash<QUuid, const Element *> baseById = index(base);
    const QHash<QUuid, const Element *> mineById = index(mine);

    std::vector<Element> result;
    result.reserve(theirs.size() + mine.size());
    QSet<QUuid> seen;
    seen.reserve(qsizetype(theirs.size()));

    for (const Element &t : theirs) {
        seen.insert(t.id);
        const Element *m = mineById.value(t.id, nullptr);
        const Element *b = baseById.value(t.id, nullptr);
        if (m) {
            if (!b || !(*m == *b))
                result.push_back(*m); // added or changed here
            else
                result.push_back(t); // untouched here
        } else if (!b || !(t == *b)) {
            result.push_back(t); // added or changed elsewhere
        }
        // else removed here, untouched elsewhere
    }
    for (const Element &m : mine) {
        if (seen.contains(m.id))
            continue;
        const Element *b = baseById.value(m.id, nullptr);
        if (!b || !(m == *b))
            result.push_back(m); // added here, or changed here after a removal elsewhere
    }
    return result;
}
