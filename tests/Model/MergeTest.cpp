#include "Model/ListCoding.h"
#include "Model/WishList.h"
#include "ModelSamples.h"

#include <functional>
#include <gtest/gtest.h>

using namespace ModelSamples;

namespace {

const char *const A = "00000000-0000-4000-8000-00000000000A";
const char *const B = "00000000-0000-4000-8000-00000000000B";
const char *const C = "00000000-0000-4000-8000-00000000000C";
const char *const D = "00000000-0000-4000-8000-00000000000D";
const char *const E = "00000000-0000-4000-8000-00000000000E";

// "id:title" of each gift, joined by spaces; the id is shown by its last character.
QString describe(const std::vector<WishItem> &items)
{
    QStringList parts;
    for (const WishItem &item : items)
        parts << item.id.toString(QUuid::WithoutBraces).right(1).toUpper() + ':' + item.title;
    return parts.join(' ');
}

std::vector<WishItem> merged(const std::vector<WishItem> &base, const std::vector<WishItem> &mine,
                             const std::vector<WishItem> &theirs)
{
    return WishList::mergedElements(base, mine, theirs);
}

} // namespace

TEST(Merge, EveryRowOfTheTable)
{
    using V = std::vector<WishItem>;
    const WishItem base = gift(A, QStringLiteral("base"));
    const WishItem mineChanged = gift(A, QStringLiteral("mine"));
    const WishItem theirsChanged = gift(A, QStringLiteral("theirs"));
    struct Row {
        int row;
        V base, mine, theirs;
        const char *expected;
    };
    const Row rows[] = {
        {1, {}, {mineChanged}, {theirsChanged}, "A:mine"},
        {2, {base}, {mineChanged}, {theirsChanged}, "A:mine"}, // changed on both sides: mine whole
        {2, {base}, {mineChanged}, {base}, "A:mine"},
        {3, {base}, {base}, {theirsChanged}, "A:theirs"},
        {3, {base}, {base}, {base}, "A:base"},
        {4, {}, {}, {theirsChanged}, "A:theirs"},
        {5, {base}, {}, {base}, ""},
        {6, {base}, {}, {theirsChanged}, "A:theirs"},
        {7, {}, {mineChanged}, {}, "A:mine"},
        {8, {base}, {mineChanged}, {}, "A:mine"},
        {9, {base}, {base}, {}, ""},
        {10, {base}, {}, {}, ""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(describe(merged(r.base, r.mine, r.theirs)), QLatin1String(r.expected)) << "row " << r.row;
}

TEST(Merge, OrderFollowsTheirsThenWhatOnlyMineHolds)
{
    const WishItem a = gift(A, "a"), b = gift(B, "b"), c = gift(C, "c");
    const WishItem d = gift(D, "d"), e = gift(E, "e");
    // Here: c brought to the front, e added. There: b moved, d added.
    const std::vector<WishItem> base{a, b, c};
    const std::vector<WishItem> mine{e, a, b, c};
    WishItem bMoved = b;
    bMoved.center = {10, 10};
    const std::vector<WishItem> theirs{d, bMoved, a, c};
    EXPECT_EQ(describe(merged(base, {a, e, b, c}, theirs)), QStringLiteral("D:d B:b A:a C:c E:e"));
    EXPECT_EQ(merged(base, mine, theirs)[1].center, (Point{10, 10}));

    // Bringing a gift to the front here keeps the other side's order (row 3).
    EXPECT_EQ(describe(merged(base, {a, c, b}, {a, b, c})), QStringLiteral("A:a B:b C:c"));
}

TEST(Merge, SpecialCases)
{
    const WishItem a = gift(A, "a"), b = gift(B, "b"), c = gift(C, "c"), d = gift(D, "d");

    // Three equal sequences.
    EXPECT_EQ(merged({a, b, c}, {a, b, c}, {a, b, c}), (std::vector<WishItem>{a, b, c}));

    // An empty base keeps everything; shared ids take mine at theirs' place.
    WishItem bMine = gift(B, "b-mine");
    EXPECT_EQ(describe(merged({}, {c, bMine}, {a, b})), QStringLiteral("A:a B:b-mine C:c"));

    // An empty theirs keeps only what was added or changed here, in mine's order.
    WishItem cMine = gift(C, "c-mine");
    EXPECT_EQ(describe(merged({a, b, c}, {d, cMine, a}, {})), QStringLiteral("D:d C:c-mine"));

    // Removed here, moved elsewhere: it comes back with the other position.
    WishItem aMoved = a;
    aMoved.center = {50, 60};
    const auto back = merged({a, b}, {b}, {aMoved, b});
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], aMoved);

    // Removed elsewhere, relabelled here: it stays after the other side's gifts.
    WishItem aRelabelled = gift(A, "nouveau nom");
    EXPECT_EQ(describe(merged({a, b}, {aRelabelled, b}, {b, c})), QStringLiteral("B:b C:c A:nouveau nom"));

    // Changed on both sides in different fields: this side's version whole.
    WishItem aTheirs = a;
    aTheirs.rotation = 12;
    WishItem aMine = a;
    aMine.price = QStringLiteral("5 €");
    const auto both = merged({a}, {aMine}, {aTheirs});
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0], aMine);
    EXPECT_EQ(both[0].rotation, 0);
}

TEST(Merge, DuplicateIds)
{
    const WishItem a1 = gift(A, "a1"), a2 = gift(A, "a2"), b = gift(B, "b");
    const WishItem aMine = gift(A, "mine");

    // In base only the last counts: mine equals it, so theirs wins.
    EXPECT_EQ(describe(merged({a1, a2}, {a2}, {a1})), QStringLiteral("A:a1"));
    // Against the first one mine would have looked changed.
    EXPECT_EQ(describe(merged({a2, a1}, {a2}, {a1})), QStringLiteral("A:a2"));

    // Each occurrence in theirs is decided alone: mine repeated where it wins.
    EXPECT_EQ(describe(merged({a1}, {aMine}, {a1, b, a2})), QStringLiteral("A:mine B:b A:mine"));
    EXPECT_EQ(describe(merged({a1}, {a1}, {a1, b, a2})), QStringLiteral("A:a1 B:b A:a2"));

    // Mine's duplicates of an id theirs holds are never appended; others are decided one by one.
    EXPECT_EQ(describe(merged({}, {a1, aMine, b}, {a2})), QStringLiteral("A:mine B:b"));
    const WishItem c = gift(C, "c"), cChanged = gift(C, "c2");
    EXPECT_EQ(describe(merged({c}, {c, cChanged, c}, {})), QStringLiteral("C:c2"));
}

TEST(Merge, StickersMergeTheSameWay)
{
    const Sticker a = sticker(A), b = sticker(B);
    Sticker aTurned = a;
    aTurned.rotation = 15;
    const auto result = WishList::mergedElements<Sticker>({a, b}, {b}, {aTurned, b});
    EXPECT_EQ(result, (std::vector<Sticker>{aTurned, b}));
    EXPECT_EQ(WishList::mergedElements<Sticker>({a, b}, {a, b}, {b}), (std::vector<Sticker>{b}));
}

TEST(Union, AppendsOnlyNewPieces)
{
    const WishList a = completeList();
    EXPECT_EQ(WishList::union_(a, a), a);

    WishList b = a;
    b.title = QStringLiteral("Autre titre");
    b.greeting.clear();
    b.message = QStringLiteral("Autre");
    b.signature = QStringLiteral("Autre");
    b.paper = PaperStyle::journal;
    b.id = QUuid::createUuid();
    b.items[0].title = QStringLiteral("changé ailleurs"); // a's version is kept
    const WishItem extra = gift(C, "en plus");
    b.items.insert(b.items.begin(), extra);
    b.items.push_back(extra); // both copies of a new id are appended
    // A sticker with the id of one of a's gifts is still new among the stickers.
    b.stickers.push_back(Sticker{a.items[0].id, StickerKind::bell, {1, 2}, 40, 0});

    const WishList u = WishList::union_(a, b);
    WishList expected = a;
    expected.items.push_back(extra);
    expected.items.push_back(extra);
    expected.stickers.push_back(b.stickers.back());
    EXPECT_EQ(u, expected);
}

TEST(ListMerge, EachFieldChangedHereKeepsItsValueTheRestComesFromThere)
{
    const WishList base = completeList();
    WishList theirs = base;
    theirs.id = QUuid::createUuid(); // as read back under another id: mine's id wins once mine changed
    theirs.title = QStringLiteral("titre là-bas");
    theirs.message = QStringLiteral("message là-bas");
    theirs.paper = PaperStyle::kraft;
    theirs.items.push_back(gift(D, "ajouté là-bas"));

    struct Case {
        const char *label;
        std::function<void(WishList &)> edit;   // here, on top of base
        std::function<void(WishList &)> expect; // on top of theirs
    };
    const Case cases[] = {
        {"nothing here: theirs whole", [](WishList &) {}, [](WishList &) {}},
        {"title on both sides: mine", [](WishList &l) { l.title = QStringLiteral("titre ici"); },
         [&](WishList &l) {
             l.id = base.id;
             l.title = QStringLiteral("titre ici");
         }},
        {"greeting and signature here only",
         [](WishList &l) {
             l.greeting = QStringLiteral("Bonjour");
             l.signature = QStringLiteral("Tom");
         },
         [&](WishList &l) {
             l.id = base.id;
             l.greeting = QStringLiteral("Bonjour");
             l.signature = QStringLiteral("Tom");
         }},
        {"paper here, gift added here",
         [](WishList &l) {
             l.paper = PaperStyle::journal;
             l.items.push_back(gift(E, "ajouté ici"));
         },
         [&](WishList &l) {
             l.id = base.id;
             l.paper = PaperStyle::journal;
             l.items.push_back(gift(E, "ajouté ici"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        WishList mine = base;
        c.edit(mine);
        WishList expected = theirs;
        c.expect(expected);
        EXPECT_EQ(WishList::merged(base, mine, theirs), expected);
    }
}

// Two copies that each filled the sheet from one base merge into a list their files still read.
TEST(ListMerge, TwoFullSheetsMergedStillRead)
{
    using namespace ListCoding;
    const WishList base = completeList();
    const auto filled = [&base] {
        WishList list = base;
        while (list.items.size() < Limits::sheetGifts) {
            WishItem more = base.items[0];
            more.id = QUuid::createUuid();
            list.items.push_back(more);
        }
        while (list.stickers.size() < Limits::sheetStickers)
            list.stickers.push_back(Sticker{QUuid::createUuid(), StickerKind::star, {300, 400}, 40, 0});
        return list;
    };
    const WishList mine = filled();
    const WishList theirs = filled();
    const WishList both = WishList::merged(base, mine, theirs);
    ASSERT_GT(both.items.size(), Limits::sheetGifts);
    ASSERT_GT(both.stickers.size(), Limits::sheetStickers);
    EXPECT_EQ(decode(encode(both)), both);
    EXPECT_EQ(decode(encode(WishList::union_(mine, theirs))), WishList::union_(mine, theirs));
}
