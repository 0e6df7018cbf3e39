/*
 * Checks how sizes are broken into lines, how much room the lines take and where each item lands,
 * in both reading directions. One table drives the main test: each case's widths go through
 * arranging and measuring, and the expected measured size then serves as the bounds for placing. A
 * second test takes the two extremes of width, unlimited and zero.
 */
#include "Drawing/FlowLayout.h"

#include "TitleTestPrinters.h"

#include <gtest/gtest.h>

namespace {

using Row = FlowLayout::Row;

struct FlowCase {
    const char *name;
    std::vector<QSizeF> sizes;
    double maxWidth;
    std::vector<Row> rows;
    // As wide as the widest line but never wider than what was offered: an item of 100 offered 50
    // reports 50.
    QSizeF fits;                     // offered maxWidth
    std::vector<QRectF> leftToRight; // placed in bounds (0, 0, fits)
    std::vector<QRectF> rightToLeft;
};

} // namespace

// In the first wrapping case 30 + 10 + 40 = 80 just fits, and the height is 20 + 5 + 10 = 35.
// Items are centred in their line's height, (20 - 10) / 2 = 5, and lines in the width, (80 - 50) /
// 2 = 15. Right to left mirrors x only, 80 - 30 = 50 for the first item, while the line breaks
// stay the same.
TEST(FlowLayout, ArrangeMeasureAndPlace)
{
    // spacing 10, line spacing 5 throughout.
    const FlowCase cases[] = {
        {"nothing", {}, 100, {}, {0, 0}, {}, {}},
        {"exact fit stays on one line, the next item wraps",
         {{30, 10}, {40, 20}, {50, 10}},
         80,
         {{{0, 1}, 80, 20}, {{2}, 50, 10}},
         {80, 35},
         {{0, 5, 30, 10}, {40, 0, 40, 20}, {15, 25, 50, 10}},
         {{50, 5, 30, 10}, {0, 0, 40, 20}, {15, 25, 50, 10}}},
        {"one past the width wraps",
         {{30, 10}, {40.5, 20}},
         80,
         {{{0}, 30, 10}, {{1}, 40.5, 20}},
         {40.5, 35},
         {{5.25, 0, 30, 10}, {0, 15, 40.5, 20}},
         {{5.25, 0, 30, 10}, {0, 15, 40.5, 20}}},
        {"an oversize item sits alone, overflowing both edges",
         {{100, 10}, {10, 4}},
         50,
         {{{0}, 100, 10}, {{1}, 10, 4}},
         {50, 19},
         {{-25, 0, 100, 10}, {20, 15, 10, 4}},
         {{-25, 0, 100, 10}, {20, 15, 10, 4}}},
        {"three on a line, right to left filled from the right",
         {{10, 10}, {20, 10}, {30, 10}, {60, 6}},
         80,
         {{{0, 1, 2}, 80, 10}, {{3}, 60, 6}},
         {80, 21},
         {{0, 0, 10, 10}, {20, 0, 20, 10}, {50, 0, 30, 10}, {10, 15, 60, 6}},
         {{70, 0, 10, 10}, {40, 0, 20, 10}, {0, 0, 30, 10}, {10, 15, 60, 6}}},
    };
    for (const FlowCase &c : cases) {
        SCOPED_TRACE(c.name);
        const FlowLayout ltr{10, 5, false};
        const FlowLayout rtl{10, 5, true};
        EXPECT_EQ(ltr.arrange(c.maxWidth, c.sizes), c.rows);
        EXPECT_EQ(ltr.sizeThatFits(c.maxWidth, c.sizes), c.fits);
        const QRectF bounds(QPointF(0, 0), c.fits);
        EXPECT_EQ(ltr.place(bounds, c.sizes), c.leftToRight);
        EXPECT_EQ(rtl.place(bounds, c.sizes), c.rightToLeft);
        // Placed elsewhere, everything moves along.
        const std::vector<QRectF> moved = ltr.place(bounds.translated(7, 3), c.sizes);
        for (std::size_t k = 0; k < moved.size(); ++k)
            EXPECT_EQ(moved[k], c.leftToRight[k].translated(7, 3));
    }
}

TEST(FlowLayout, WithoutALimitEverythingIsOneLine)
{
    // Unequal gaps keep the two from being confused: 100 + 13 + 250 + 13 + 400 = 776 uses only the
    // first, and the height of 40 is the tallest item's.
    const FlowLayout flow{13, 9, false};
    const std::vector<QSizeF> sizes{{100, 30}, {250, 40}, {400, 20}};
    const std::vector<Row> rows = flow.arrange(FlowLayout::unlimited, sizes);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(flow.sizeThatFits(FlowLayout::unlimited, sizes), QSizeF(776, 40));
    // No room at all: one item per line, never an empty line.
    EXPECT_EQ(flow.arrange(0, sizes).size(), 3u);
    // The width stays at the 0 offered though every item overflows it, while the height still
    // counts all three lines and the two gaps between them, 108.
    EXPECT_EQ(flow.sizeThatFits(0, sizes), QSizeF(0, 30 + 40 + 20 + 2 * 9));
}
