/*
 * Checks how large new pieces are and where they land, first through the Placement functions alone
 * and then through the store. ScriptedRandom stands in for chance: `script` holds fractions that
 * are used up in order, and `draws` records what was asked for, so a test can choose a result and
 * also prove the range behind it. The order of draws is therefore part of what is checked. A free
 * spot takes 140 candidates, x before y; a sticker draws its size before them and its rotation
 * after, and a gift draws its looks last.
 */
#include "ListStoreFixture.h"

#include <set>

namespace {

struct Range {
    double lo, hi;
};

// A draw from a continuous range has a count of 0; a choice among n values records n there
// instead, as the tape style does with 5.
void expectRange(const ScriptedRandom::Draw &draw, Range range)
{
    EXPECT_EQ(draw.count, 0);
    EXPECT_DOUBLE_EQ(draw.lo, range.lo);
    EXPECT_DOUBLE_EQ(draw.hi, range.hi);
}

// 140 candidates as fractions of the x and y ranges.
std::deque<double> candidates(const std::vector<std::pair<double, double>> &first, double restX = 0.5,
                              double restY = 0.5)
{
    // The script is filled up to all 140 candidates because a search draws every one of them. With
    // fewer, values meant for later draws, such as a rotation, would be used up as coordinates.
    std::deque<double> script;
    for (std::size_t i = 0; i < 140; ++i) {
        const auto [x, y] = i < first.size() ? first[i] : std::pair(restX, restY);
        script.push_back(x);
        script.push_back(y);
    }
    return script;
}

// The same mapping that turns a scripted fraction into a drawn value: 0 gives the low end, 1 the
// high end.
double at(Range r, double u)
{
    return r.lo + (r.hi - r.lo) * u;
}

constexpr auto anywhere = Placement::SpotPreference::anywhere;
constexpr auto nearTop = Placement::SpotPreference::nearTop;

} // namespace

using StorePlacement = StoreFixture;

TEST(GiftSize, FollowsTheAspectOfThePicture)
{
    struct Case {
        double aspect, width;
    };
    // Aspect is width over height. Narrow pictures are sized by a height of 235, so 0.5 gives
    // 117.5, but 0.2 would give 47 and is raised to the least width, 92. At 0.8 the width is 165
    // and not 235 × 0.8 = 188, and from 1 on it stays at 205.
    const Case cases[] = {
        {1, 205},     {2, 205},  {10, 205}, {0.8, 165}, {0.7, 235 * 0.7},
        {0.5, 117.5}, {0.4, 94}, {0.2, 92}, {0.05, 92},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.aspect);
        EXPECT_DOUBLE_EQ(Placement::giftWidth(c.aspect), c.width);
    }
}

TEST(GiftDrop, KeepsMostOfTheGiftOnTheSheet)
{
    struct Case {
        Point drop;
        double width, height;
        Point center;
    };
    // The centre stays at least 0.35 of the gift's size inside a sheet of 600 × 848, so at most
    // 15% of it hangs over an edge. For 205 the limits are 71.75 and 600 - 71.75 = 528.25. At a
    // height of 1840 the lower limit, 644, passes the upper one, 848 - 644 = 204.
    const Case cases[] = {
        {{0, 0}, 205, 205, {71.75, 71.75}},
        {{600, 848}, 205, 205, {528.25, 776.25}},
        {{300, 400}, 205, 205, {300, 400}},
        {{-50, 900}, 117.5, 235, {0.35 * 117.5, 848 - 0.35 * 235}},
        // Far taller than wide: the bounds cross and the upper one wins.
        {{10, 0}, 92, 1840, {32.199999999999996, 204}},
        {{10, 848}, 92, 1840, {32.199999999999996, 204}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.drop);
        const Point p = Placement::clampedDrop(c.drop, c.width, c.height);
        EXPECT_DOUBLE_EQ(p.x, c.center.x);
        EXPECT_DOUBLE_EQ(p.y, c.center.y);
    }
}

TEST(FreeSpotScore, CountsClearanceFromGiftsAndStickersUpToTheirThresholds)
{
    // With nothing on the sheet both parts reach their caps: 2 × 1.12 for gifts plus 0.4 × 1.5 for
    // stickers.
    EXPECT_EQ(Placement::clearanceScore(WishList{}, {300, 400}, 40, 40), 2.8400000000000003);

    WishList list;
    WishItem gift = ModelSamples::gift("00000000-0000-4000-8000-00000000000A");
    gift.center = {300, 400};
    gift.width = 180;
    gift.imageAspect = 0.5; // 360 high
    list.items.push_back(gift);
    struct Case {
        Point centre;
        double score;
    };
    // Vertical clearance: |dy| / ((360 + 40) / 2 + 44) = |dy| / 244; horizontal: |dx| / 110.
    const Case giftCases[] = {
        {{300, 400}, 0 + 0.6000000000000001},
        {{300, 600}, 2 * (200.0 / 244) + 0.6000000000000001},
        {{300, 700}, 2.8400000000000003},
        {{355, 400}, 2 * 0.5 + 0.6000000000000001},
        {{355, 600}, 2 * (200.0 / 244) + 0.6000000000000001},
    };
    // The larger of the two axis values counts: at {355, 600} the horizontal 0.5 loses to 200 /
    // 244. At {300, 700} the value 300 / 244 = 1.23 is capped at 1.12, which gives the same score
    // as an empty sheet.
    for (const Case &c : giftCases) {
        SCOPED_TRACE(testing::Message() << c.centre);
        EXPECT_DOUBLE_EQ(Placement::clearanceScore(list, c.centre, 40, 40), c.score);
    }

    // A gift with no usable aspect counts as 20 times as tall as wide.
    list.items[0].imageAspect = 0;
    // A width of 180 makes the gift 3600 high, so the divisor is (3600 + 40) / 2 + 44 = 1864. The
    // point lies far below the sheet: scoring does not look at the sheet's bounds.
    EXPECT_DOUBLE_EQ(Placement::clearanceScore(list, {300, 2200}, 40, 40),
                     2 * (1800.0 / 1864) + 0.6000000000000001);

    // Stickers: Chebyshev distance over the mean of the two sizes, the new piece's width for both.
    WishList stickers;
    stickers.stickers.push_back(Sticker{QUuid::createUuid(), StickerKind::star, {100, 100}, 40, 0});
    stickers.stickers.push_back(Sticker{QUuid::createUuid(), StickerKind::moon, {400, 100}, 40, 0});
    EXPECT_DOUBLE_EQ(Placement::clearanceScore(stickers, {130, 110}, 40, 200), 2 * 1.12 + 0.4 * 0.75);
    EXPECT_DOUBLE_EQ(Placement::clearanceScore(stickers, {250, 100}, 40, 40), 2.8400000000000003);
}

TEST(FreeSpot, OnAnEmptySheetTheFirstCandidateWins)
{
    ScriptedRandom random;
    random.script = candidates({{0.3, 0.7}, {0.9, 0.1}});
    const Point p = Placement::freeSpot(WishList{}, 40, 40, anywhere, random);
    // The area for pieces spans 36 to 564 across and 228 to 768 down. Half the piece is taken off
    // each side and 44 more at the bottom: 36 + 20 = 56, and 768 - 20 - 44 = 704.
    const Range xs{56, 544}, ys{248, 704};
    EXPECT_DOUBLE_EQ(p.x, at(xs, 0.3));
    EXPECT_DOUBLE_EQ(p.y, at(ys, 0.7));
    // Every candidate is drawn although the first already has the highest score. A later one has
    // to be strictly better to replace it.
    ASSERT_EQ(random.draws.size(), 280u);
    for (std::size_t i = 0; i < 280; i += 2) {
        expectRange(random.draws[i], xs);
        expectRange(random.draws[i + 1], ys);
    }
}

TEST(FreeSpot, PreferringTheTopTakesTheHighestCandidateAndKeepsTheEarlierOnATie)
{
    ScriptedRandom random;
    std::vector<std::pair<double, double>> first;
    for (int i = 0; i < 12; ++i)
        first.push_back({0.05 * i, 0.4 + 0.01 * i});
    first[5] = {0.9, 0.1};
    first[9] = {0.2, 0.1}; // as high: the earlier one stays
    first[11] = {0.5, 1};  // both ends are possible
    random.script = candidates(first, 0.5, 0.3);
    const Point p = Placement::freeSpot(WishList{}, 205, 205, nearTop, random);
    const Range xs{138.5, 461.5}, ys{330.5, 621.5};
    // Candidates 5 and 9 have the same height, so only x tells which was taken: 0.9 is the earlier
    // one.
    EXPECT_DOUBLE_EQ(p.x, at(xs, 0.9));
    EXPECT_DOUBLE_EQ(p.y, at(ys, 0.1));
    expectRange(random.draws[1], ys);
}

TEST(FreeSpot, PiecesTooLargeForTheAreaGetItsLowEnd)
{
    // No script is needed, as the ranges looked at here have no width. For 600 the low end 36 +
    // 300 = 336 lies beyond the high end 564 - 300 = 264, and the range shrinks to the low end.
    ScriptedRandom random;
    const Point wide = Placement::freeSpot(WishList{}, 600, 40, anywhere, random);
    EXPECT_EQ(wide.x, 36 + 300);
    expectRange(random.draws[0], {336, 336});

    random.draws.clear();
    const Point tall = Placement::freeSpot(WishList{}, 40, 600, nearTop, random);
    EXPECT_EQ(tall.y, 228 + 300);
    expectRange(random.draws[1], {528, 528});

    // Just under the limit: 540 - 44 = 496 still leaves no room to move.
    random.draws.clear();
    EXPECT_EQ(Placement::freeSpot(WishList{}, 40, 496, anywhere, random).y, 476);
    expectRange(random.draws[1], {476, 476});
}

TEST(FreeSpot, OnACrowdedSheetTheLeastCrowdedCandidateWins)
{
    WishList crowded;
    WishItem blanket = ModelSamples::gift("00000000-0000-4000-8000-00000000000A");
    blanket.center = {300, 498};
    blanket.width = 600;
    blanket.imageAspect = 1;
    crowded.items.push_back(blanket);
    for (int i = 0; i < 20; ++i) {
        crowded.stickers.push_back(
            Sticker{QUuid::createUuid(), StickerKind::dotRed, {60.0 + 24 * i, 260.0 + 22 * i}, 40, 0});
    }

    ScriptedRandom random;
    // The best candidate is the fourth, so neither the first nor the last wins by its position.
    random.script = candidates({{0.5, 0.5}, {0.02, 0.98}, {0.6, 0.4}, {1, 0}}, 0.45, 0.55);
    const Point p = Placement::freeSpot(crowded, 40, 40, anywhere, random);
    const Range xs{56, 544}, ys{248, 704};
    // Every candidate overlaps the blanket; the top right corner overlaps it least.
    EXPECT_DOUBLE_EQ(p.x, at(xs, 1));
    EXPECT_DOUBLE_EQ(p.y, at(ys, 0));
    // At the corner the clearance is 244 / 320 = 0.7625, so the score is about 2.125. A score
    // under 2.6 means the gift clearance stayed below 1: the search settles for the best spot
    // there is and does not give up.
    EXPECT_LT(Placement::clearanceScore(crowded, p, 40, 40), 2 + 0.6);
}

TEST_F(StorePlacement, AStickerIsPlacedSizedTurnedAndAddedAsOneStep)
{
    WishList empty = WishList::makeNew();
    open(empty);
    // Set although the sheet has no such gift, to show further down that adding a sticker leaves
    // the selection alone.
    store->sheet().select(giftA());
    emissions.clear();

    random->script = {1}; // size: the upper end
    for (const double u : candidates({{0.25, 0.5}}))
        random->script.push_back(u);
    random->script.push_back(0); // rotation: the lower end
    store->addSticker(StickerKind::teddy);

    ASSERT_EQ(random->draws.size(), 282u);
    // The size comes first because the area for the spot depends on it: at size 50, x starts at 36
    // + 25 = 61 and ends at 564 - 25 = 539.
    expectRange(random->draws[0], {36, 50});
    expectRange(random->draws[1], {61, 539});
    expectRange(random->draws[2], {253, 699});
    expectRange(random->draws[281], {-22, 22});

    ASSERT_EQ(store->list().stickers.size(), 1u);
    const Sticker &s = store->list().stickers.back();
    EXPECT_EQ(s.kind, StickerKind::teddy);
    EXPECT_EQ(s.size, 50);
    EXPECT_DOUBLE_EQ(s.center.x, at({61, 539}, 0.25));
    EXPECT_DOUBLE_EQ(s.center.y, at({253, 699}, 0.5));
    EXPECT_EQ(s.rotation, -22);
    EXPECT_FALSE(s.id.isNull());

    EXPECT_EQ(store->sheet().freshIDs(), QSet<QUuid>{s.id});
    EXPECT_EQ(store->sheet().selection(), giftA());
    ASSERT_EQ(emissions.size(), 2u);
    EXPECT_EQ(emissions[0].what, QStringLiteral("fresh")); // the view knows it is fresh when it appears
    EXPECT_EQ(emissions[1].what, QStringLiteral("list"));
    EXPECT_EQ(journal, std::vector<QString>{QStringLiteral("gommette collée : teddy")});
    EXPECT_EQ(sounds, std::vector<ListStore::Sound>{ListStore::Sound::boop});

    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Coller une gommette"));
    undo.undo();
    EXPECT_TRUE(store->list().stickers.empty());
}

TEST_F(StorePlacement, AStickerAvoidsThePiecesAlreadyThere)
{
    open(sampleList());
    // A sticker 50 wide; the first candidate lands on the middle gift, the second is clear.
    random->script = {1};
    const Range xs{61, 539}, ys{253, 699};
    // Turns the gift's centre, {300, 420}, back into fractions of the ranges, the reverse of at():
    // 239 / 478 = 0.5 across and 167 / 446 down.
    const double onGiftB = (300 - 61) / (539.0 - 61);
    const double onGiftBY = (420 - 253) / (699.0 - 253);
    for (const double u : candidates({{onGiftB, onGiftBY}, {0, 1}}))
        random->script.push_back(u);
    store->addSticker(StickerKind::star);
    const Point c = store->list().stickers.back().center;
    EXPECT_DOUBLE_EQ(c.x, at(xs, 0));
    EXPECT_DOUBLE_EQ(c.y, at(ys, 1));
}

TEST_F(StorePlacement, AGiftDroppedAtAPointDrawsOnlyItsLooks)
{
    open(WishList::makeNew());
    // One fraction per look: rotation at its low end, the last of five tapes (0.99 × 5 is still
    // under 5), the tape angle at its high end, the offset in the middle.
    random->script = {0, 0.99, 1, 0.5};
    const Placement::NewGift placed = store->placeGift(1.5, Point{0, 0});
    EXPECT_EQ(placed.width, 205);
    EXPECT_DOUBLE_EQ(placed.center.x, 71.75);
    EXPECT_DOUBLE_EQ(placed.center.y, 0.35 * (205 / 1.5));
    EXPECT_EQ(placed.rotation, -6.5);
    EXPECT_EQ(placed.tape, TapeStyle::kraft);
    EXPECT_EQ(placed.tapeAngle, 13);
    EXPECT_DOUBLE_EQ(placed.tapeOffset, 0);

    // With a given point no candidates are drawn, which leaves the four looks.
    ASSERT_EQ(random->draws.size(), 4u);
    expectRange(random->draws[0], {-6.5, 6.5});
    EXPECT_EQ(random->draws[1].count, 5);
    expectRange(random->draws[2], {-13, 13});
    expectRange(random->draws[3], {-0.6, 0.6});
    storage->files().flush();
    EXPECT_EQ(store->list(), keeper->base()); // placing changes nothing by itself
    EXPECT_TRUE(scheduler->pending().empty());
}

TEST_F(StorePlacement, AGiftWithoutAPointGoesHighOnTheFreestSpotThenDrawsItsLooks)
{
    open(WishList::makeNew());
    random->script = candidates({{0.5, 0.6}, {0.1, 0.2}, {0.7, 0.9}}, 0.5, 0.8);
    random->script.insert(random->script.end(), {1, 0, 0, 1});
    // All spots on an empty sheet score the same, so height decides: the second candidate, at 0.2,
    // is above the rest at 0.6, 0.9 and 0.8.
    const Placement::NewGift placed = store->placeGift(0.5, std::nullopt);
    EXPECT_EQ(placed.width, 117.5);
    // 117.5 × 235: x in 94.75…505.25, y in 345.5…606.5.
    const Range xs{36 + 58.75, 564 - 58.75}, ys{228 + 117.5, 768 - 117.5 - 44};
    expectRange(random->draws[0], xs);
    expectRange(random->draws[1], ys);
    EXPECT_DOUBLE_EQ(placed.center.x, at(xs, 0.1));
    EXPECT_DOUBLE_EQ(placed.center.y, at(ys, 0.2));
    ASSERT_EQ(random->draws.size(), 284u);
    expectRange(random->draws[280], {-6.5, 6.5});
    EXPECT_EQ(placed.rotation, 6.5);
    EXPECT_EQ(placed.tape, TapeStyle::scotch);
    EXPECT_EQ(placed.tapeAngle, -13);
    EXPECT_EQ(placed.tapeOffset, 0.6);
}

TEST(SystemRandomSource, StaysWithinItsRanges)
{
    SystemRandom random;
    std::set<int> seen;
    // With 2000 rounds, missing one of five values by chance is practically impossible, so the
    // check on `seen` does not fail at random.
    for (int i = 0; i < 2000; ++i) {
        const double v = random.uniform(-6.5, 6.5);
        ASSERT_GE(v, -6.5);
        ASSERT_LE(v, 6.5);
        const int k = random.below(5);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 5);
        seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 5u);
    // An empty range has to work, because the free spot search asks for one when a piece leaves no
    // room to move.
    EXPECT_EQ(random.uniform(3, 3), 3);
}
