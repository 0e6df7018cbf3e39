/*
 * Checks the seven points RoughRect derives from a rectangle and a 64-bit seed. The first test
 * compares two seeds with fixed numbers, then walks the outline built from the same seed; the
 * second sweeps two hundred seeds and checks only limits. The points run clockwise from the top
 * left: the four corners, with the middles of the top, right and left sides between them, at
 * indices 1, 3 and 6.
 */
#include "Drawing/RoughRect.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct CornerCase {
    QRectF rect;
    std::uint64_t seed;
    std::array<QPointF, 7> corners; // from an independent SplitMix64
};

// Exact comparison: the same seed must give the same scrap everywhere.
void expectSame(const QPointF &actual, const QPointF &expected)
{
    EXPECT_DOUBLE_EQ(actual.x(), expected.x());
    EXPECT_DOUBLE_EQ(actual.y(), expected.y());
}

} // namespace

TEST(RoughRect, CornersFromTheSeed)
{
    // Rectangles are x, y, width, height, so the first spans 10 to 50 and 20 to 50. Its first
    // corner lies 2.47 and 1.92 inside, under 0.09 × 30 = 2.7.
    const CornerCase cases[] = {
        {{10, 20, 40, 30},
         13 + 65ull * 2654435761ull,
         {{{12.466495861380183, 21.918391578551152},
           {31.873493081184147, 20.128618449990928},
           {49.371539224492508, 20.587222997437454},
           {49.566499141579968, 35},
           {47.537703009012702, 49.537546275912511},
           {11.541720718959816, 49.035573924465361},
           {10.420732429850142, 35}}}},
        // seed + 7 wraps to 6
        {{0, 0, 100, 50},
         std::numeric_limits<std::uint64_t>::max(),
         {{{2.0084117432142543, 0.25354305270956595},
           {46.449849645225498, 1.2391699423085332},
           {96.293403898649643, 0.86679117687587826},
           {99.544016201165334, 25},
           {99.46955052815872, 45.910647598242562},
           {0.55991426631535046, 47.758633249967978},
           {0.44733646856159948, 25}}}},
    };
    for (const CornerCase &c : cases) {
        SCOPED_TRACE(c.seed);
        const std::array<QPointF, 7> corners = RoughRect::corners(c.rect, c.seed);
        for (std::size_t k = 0; k < corners.size(); ++k) {
            SCOPED_TRACE(k);
            expectSame(corners[k], c.corners[k]);
            // The tiny margin lets a point on the edge pass despite rounding.
            EXPECT_TRUE(c.rect.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(corners[k]));
        }
        // The outline runs straight through the seven corners and closes.
        const QPainterPath outline = RoughRect::path(c.rect, c.seed);
        // One move, six lines and the closing line. The assertion stops the test before elementAt
        // could read past a shorter path.
        ASSERT_EQ(outline.elementCount(), 8);
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(outline.elementAt(k).type,
                      k == 0 ? QPainterPath::MoveToElement : QPainterPath::LineToElement);
            expectSame(outline.elementAt(k), c.corners[std::size_t(k)]);
        }
        expectSame(outline.elementAt(7), c.corners[0]);
        EXPECT_EQ(outline.fillRule(), Qt::WindingFill);
    }
}

TEST(RoughRect, JitterStaysWithinNinePercentOfTheShortSide)
{
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        // The width cycles from 12 to 18, below the height of 60, so it is the short side and j
        // runs from 1.08 to 1.62.
        const QRectF rect(-5, 3, 12 + double(seed % 7), 60);
        const double j = 0.09 * rect.width();
        const std::array<QPointF, 7> c = RoughRect::corners(rect, seed);
        EXPECT_TRUE(rect.contains(c[0]) && c[0].x() <= rect.left() + j && c[0].y() <= rect.top() + j);
        EXPECT_LE(std::abs(c[1].x() - rect.center().x()), j);
        // Across its side, a middle point moves inwards by half the jitter at most; a corner may
        // use all of it.
        EXPECT_LE(c[1].y(), rect.top() + 0.5 * j);
        EXPECT_EQ(c[3].y(), rect.center().y());
        EXPECT_GE(c[3].x(), rect.right() - 0.5 * j);
        EXPECT_EQ(c[6].y(), rect.center().y());
        EXPECT_LE(c[6].x(), rect.left() + 0.5 * j);
        EXPECT_GE(c[4].y(), rect.bottom() - j);
    }
    // A flat rectangle gets no jitter at all.
    const std::array<QPointF, 7> flat = RoughRect::corners(QRectF(0, 0, 30, 0), 5);
    EXPECT_EQ(flat[0], QPointF(0, 0));
    EXPECT_EQ(flat[2], QPointF(30, 0));
}
