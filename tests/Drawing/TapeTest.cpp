// Tape strips: the seed of a gift, the torn outline, the patterns, the placement and the group look.
#include "Drawing/CutGeometry.h"
#include "Drawing/TapePainter.h"
#include "Drawing/TapePlacement.h"
#include "Drawing/TapeShape.h"
#include "Drawing/TapeView.h"
#include "RecordingDevice.h"
#include "Renders.h"
#include "Support/SeededRandom.h"

#include <QLinearGradient>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(TapePlacement, SeedOverTheIdBytesInTextualOrder)
{
    struct Case {
        const char *id;
        std::uint64_t seed;
    };
    // The second id's bytes rise from 01 to 10 as written, so a wrong order shows: QUuid's integer
    // fields read from little-endian memory would start with 04. The third id differs in its last
    // byte alone and must still get another seed.
    const Case cases[] = {
        {"00000000-0000-0000-0000-000000000000", 0x79b84a0c682e587cULL},
        {"01020304-0506-0708-090a-0b0c0d0e0f10", 0x7acfd4936f9717fcULL},
        {"01020304-0506-0708-090a-0b0c0d0e0f11", 0x7acfd5936f97162fULL},
        {"ffffffff-ffff-ffff-ffff-ffffffffffff", 0x1e4ec6d6389ca00cULL},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TapePlacement::seed(QUuid::fromString(QLatin1StringView(c.id))), c.seed) << c.id;
}

TEST(TapeShape, TornEndsFromTheSeed)
{
    const std::uint64_t seed = 0x7acfd4936f9717fcULL;
    const QRectF rect(0, 0, 70, 19);
    const QPainterPath outline = TapeShape::path(seed, rect);
    // The tear depth is the smaller of 0.22 of the height and 0.08 of the width: 4.18 against 5.6
    // here, so the height decides.
    const double d = std::min(0.22 * 19, 0.08 * 70);
    // ASSERT, because elementAt() below needs these indices: 0 and 1 are the top edge, 2 to 9 the
    // right end going down, 10 the far end of the bottom edge, 11 to 18 the left end going up, 19
    // the closing line.
    ASSERT_EQ(outline.elementCount(), 20); // move, top edge, 8 right, bottom edge, 8 left, close
    EXPECT_EQ(QPointF(outline.elementAt(0)), QPointF(d, 0));
    EXPECT_EQ(QPointF(outline.elementAt(1)), QPointF(70 - d, 0));
    EXPECT_EQ(QPointF(outline.elementAt(10)), QPointF(d, 19));
    // One generator serves both ends, sixteen draws in all, right end first. Another order, or a
    // fresh start for the left end, would give other tears.
    SeededRandom random(seed);
    for (int k = 1; k <= 8; ++k) {
        const QPointF right = outline.elementAt(1 + k);
        const double unit = random.unit();
        // Odd points stay near the edge, up to 0.3 d; even ones cut in by 0.65 d to d. With d =
        // 4.18 that is up to 1.25 against 2.72 to 4.18, which makes the teeth.
        const double inset = k % 2 == 1 ? 0.3 * unit * d : (0.65 + 0.35 * unit) * d;
        EXPECT_NEAR(right.x(), 70 - inset, 1e-12) << "right " << k;
        EXPECT_NEAR(right.y(), k * 19.0 / 8, 1e-12) << "right " << k;
    }
    // This end runs upwards: k = 1 lies at 19 - 2.375 = 16.625 and k = 8 at the top. The draws
    // carry on where the right end stopped.
    for (int k = 1; k <= 8; ++k) {
        const QPointF left = outline.elementAt(10 + k);
        const double unit = random.unit();
        const double inset = k % 2 == 1 ? 0.3 * unit * d : (0.65 + 0.35 * unit) * d;
        EXPECT_NEAR(left.x(), inset, 1e-12) << "left " << k;
        EXPECT_NEAR(left.y(), 19 - k * 19.0 / 8, 1e-12) << "left " << k;
    }
    // The same seed tears the same way; another seed does not.
    EXPECT_EQ(TapeShape::path(seed, rect), outline);
    EXPECT_NE(TapeShape::path(seed + 1, rect), outline);
}

TEST(TapeShape, TearDepthFollowsTheSmallerSide)
{
    struct Case {
        QSizeF size;
        double depth;
    };
    // The width decides at 40 (0.08 × 40 = 3.2) and the height at 100 (0.22 × 19 = 4.18); at 52.25
    // both give 4.18. A height of 0 gives no depth, yet the points must stay finite.
    const Case cases[] = {{QSizeF(40, 19), 3.2}, {QSizeF(100, 19), 4.18}, {QSizeF(52.25, 19), 4.18}, {QSizeF(50, 0), 0}};
    for (const Case &c : cases) {
        const QPainterPath outline = TapeShape::path(1, QRectF(QPointF(), c.size));
        EXPECT_NEAR(outline.elementAt(0).x, c.depth, 1e-12) << c.size.width() << "×" << c.size.height();
        for (int i = 0; i < outline.elementCount(); ++i)
            EXPECT_TRUE(std::isfinite(outline.elementAt(i).x) && std::isfinite(outline.elementAt(i).y));
    }
}

TEST(TapePainter, PatternCounts)
{
    struct Case {
        QSizeF size;
        int specks, fibres, stripes, dots;
    };
    // Specks come one per whole 6 points of width and fibres one per whole 3, so 5.9 and 6 differ:
    // 0 against 1, and 1 against 2. At 70 that makes 11 and 23.
    const Case cases[] = {
        {QSizeF(5.9, 19), 0, 1, 3, 3},
        {QSizeF(2.9, 19), 0, 0, 3, 2},
        {QSizeF(6, 19), 1, 2, 3, 3},
        {QSizeF(70, 19), 11, 23, 7, 27},
    };
    for (const Case &c : cases) {
        const std::string name = std::to_string(c.size.width());
        EXPECT_EQ(int(TapePainter::goldSpecks(c.size).size()), c.specks) << name;
        EXPECT_EQ(int(TapePainter::kraftFibres(c.size).size()), c.fibres) << name;
        EXPECT_EQ(int(TapePainter::candyStripes(c.size).toSubpathPolygons().size()), c.stripes) << name;
        EXPECT_EQ(int(TapePainter::greenDots(c.size).toSubpathPolygons().size()), c.dots) << name;
    }
}

TEST(TapePainter, SpecksAndFibresFromTheirSeeds)
{
    const QSizeF size(92, 19);
    // The seeds 99 and 17 are fixed, not taken from a gift, so strips of equal size show the same
    // specks and fibres. x must be drawn before y, speck after speck.
    SeededRandom specks(99);
    for (const QPointF &p : TapePainter::goldSpecks(size)) {
        EXPECT_NEAR(p.x(), 92 * specks.unit(), 1e-9);
        EXPECT_NEAR(p.y(), 19 * specks.unit(), 1e-9);
    }
    SeededRandom fibres(17);
    // Four draws per fibre: x, y, a length of 2 to 6 and a rise of -1 to 1. The far end isn't held
    // to the strip: from x = 91 a length of 4 ends at 95.
    for (const TapePainter::Fibre &f : TapePainter::kraftFibres(size)) {
        const double x = 92 * fibres.unit();
        const double y = 19 * fibres.unit();
        const double length = 2 + 4 * fibres.unit();
        const double rise = -1 + 2 * fibres.unit();
        EXPECT_NEAR(f.from.x(), x, 1e-9);
        EXPECT_NEAR(f.from.y(), y, 1e-9);
        EXPECT_NEAR(f.to.x(), x + length, 1e-9);
        EXPECT_NEAR(f.to.y(), y + rise, 1e-9);
    }
    // The first stripe leans right going up, 0.45 h wide.
    const QPainterPath stripes = TapePainter::candyStripes(size);
    EXPECT_EQ(QPointF(stripes.elementAt(0)), QPointF(-19, 19));
    EXPECT_EQ(QPointF(stripes.elementAt(1)), QPointF(0, 0));
    // The top right corner is at 8.55 and the bottom right one at -10.45, both 0.45 × 19 = 8.55
    // from their left neighbours. The lean equals the height, 19.
    EXPECT_NEAR(stripes.elementAt(2).x, -19 + 1.45 * 19, 1e-12);
    EXPECT_NEAR(stripes.elementAt(3).x, -19 + 0.45 * 19, 1e-12);
}

TEST(TapePainter, FastStripesAndDotsCoverTheirShapes)
{
    // Stripes go down as thick lines and dots as stamps placed to a quarter pixel; either must show
    // the plain fill of the pattern's shapes, to within antialiasing.
    struct Case {
        TapeStyle style;
        QColor ground, mark;
        QPainterPath (*shapes)(QSizeF);
    };
    const Case cases[] = {
        {TapeStyle::candyCane, QColor(253, 246, 236), QColor(214, 40, 40), TapePainter::candyStripes},
        {TapeStyle::greenDots, QColor(46, 125, 79), QColor::fromRgbF(1, 1, 1, 0.85f), TapePainter::greenDots},
    };
    for (const Case &c : cases) {
        for (double ratio : {1.0, 2.0}) {
            const QSizeF size(73.3, 19);
            const QImage fast = Renders::render(size, ratio, [&](QPainter &p) { TapePainter::paint(p, c.style, size); });
            const QImage plain = Renders::render(size, ratio, [&](QPainter &p) {
                p.fillRect(QRectF(QPointF(), size), c.ground);
                p.fillPath(c.shapes(size), c.mark);
                // The gloss lies over the marks as well as the ground, so it has to come last here
                // too.
                QLinearGradient gloss(QPointF(0, 0), QPointF(0, size.height()));
                gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.32f));
                gloss.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0));
                gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.14f));
                p.fillRect(QRectF(QPointF(), size), gloss);
            });
            // The mean holds the whole picture close; the looser limit on a single pixel leaves
            // room for edges antialiased in two ways.
            double total = 0;
            int worst = 0;
            for (int y = 0; y < fast.height(); ++y) {
                for (int x = 0; x < fast.width(); ++x) {
                    const int d = Renders::distance(fast.pixelColor(x, y), plain.pixelColor(x, y));
                    total += d;
                    worst = std::max(worst, d);
                }
            }
            EXPECT_LT(total / (fast.width() * fast.height()), 2.0) << toString(c.style).toStdString() << " ×" << ratio;
            EXPECT_LE(worst, 80) << toString(c.style).toStdString() << " ×" << ratio;
        }
    }
}

TEST(TapePainter, GoldSpecksBlendOnceWhereTheyOverlap)
{
    // Specks fall at random and overlap on every gold tape: the look is the specks filled as one
    // non-zero path over the golden ground, an overlap no whiter than a single speck.
    for (const double width : {48.0, 70.0, 92.0}) {
        const QSizeF size(width, 19);
        const std::vector<QPointF> corners = TapePainter::goldSpecks(size);
        QPainterPath specks;
        // QPainterPath fills odd-even by default, which would leave holes where two specks
        // overlap.
        specks.setFillRule(Qt::WindingFill);
        int overlaps = 0;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            specks.addEllipse(QRectF(corners[i], QSizeF(1.2, 1.2)));
            // j stays below i, so a pair counts once. The specks are 1.2 across, so corners closer
            // than 1.2 mean circles that overlap.
            for (std::size_t j = 0; j < i; ++j)
                overlaps += QLineF(corners[i], corners[j]).length() < 1.2;
        }
        // Without an overlap the comparison below would say nothing about blending.
        ASSERT_GT(overlaps, 0) << width;
        for (const double ratio : {1.0, 2.0, 3.0}) {
            const QImage drawn = Renders::render(size, ratio, [&](QPainter &p) { TapePainter::paint(p, TapeStyle::gold, size); });
            const QImage onePath = Renders::render(size, ratio, [&](QPainter &p) {
                QLinearGradient ground(QPointF(0, 0), QPointF(size.width(), size.height()));
                ground.setColorAt(0, QColor(247, 220, 140));
                ground.setColorAt(0.5, QColor(212, 165, 55));
                ground.setColorAt(1, QColor(243, 210, 122));
                p.fillRect(QRectF(QPointF(), size), ground);
                // One fill covers an overlap once, at 0.8 white; two separate fills would reach 1
                // - 0.2 × 0.2 = 0.96.
                p.fillPath(specks, QColor::fromRgbF(1, 1, 1, 0.8f));
                QLinearGradient gloss(QPointF(0, 0), QPointF(0, size.height()));
                gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.32f));
                gloss.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0));
                gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.14f));
                p.fillRect(QRectF(QPointF(), size), gloss);
            });
            int worst = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    worst = std::max(worst, Renders::distance(drawn.pixelColor(x, y), onePath.pixelColor(x, y)));
            EXPECT_LE(worst, 3) << width << " ×" << ratio;
        }
    }
}

TEST(TapeView, StripIsOneGroupAtItsOpacity)
{
    struct Case {
        TapeStyle style;
        int low, high;
    };
    // At the middle the gloss is clear: candy cane is its ground at 0.9 as one group (about 230, never
    // the 255 of stacked layers); scotch is its 0.42 white whole. The faint shadow adds a little under both.
    const Case cases[] = {{TapeStyle::candyCane, 225, 236}, {TapeStyle::scotch, 105, 122}};
    for (const Case &c : cases) {
        const QImage image = Renders::render(QSizeF(90, 40), 2, [&](QPainter &p) {
            // Puts the strip at x 10 to 80 and y 10 to 29, with room for the shadow; the samples
            // below include this shift, so 19.5 is the middle row.
            p.translate(10, 10);
            TapeView::paint(p, c.style, 7, QSizeF(70, 19));
        });
        int alpha = 0;
        // A pixel of cream ground (or any, for scotch) near the middle row.
        for (double x = 30; x < 50; x += 0.5) {
            const QColor seen = Renders::at(image, x, 19.5);
            if (c.style == TapeStyle::scotch || seen.green() > 200) {
                alpha = seen.alpha();
                break;
            }
        }
        EXPECT_GE(alpha, c.low) << toString(c.style).toStdString();
        EXPECT_LE(alpha, c.high) << toString(c.style).toStdString();
        // Cut to its outline: a notch of the left end is open; the shadow shows just below.
        EXPECT_LT(Renders::at(image, 10.1, 10 + 19 * 2 / 8.0).alpha(), 20);
        EXPECT_GT(Renders::at(image, 45, 29.6).alpha(), 0);
        EXPECT_LT(Renders::at(image, 45, 29.6).alpha(), 60);
    }
    // Scotch is already see-through by its own white, so its group adds no further fade.
    EXPECT_EQ(TapeView::opacity(TapeStyle::scotch), 1);
    for (TapeStyle style : {TapeStyle::candyCane, TapeStyle::greenDots, TapeStyle::gold, TapeStyle::kraft})
        EXPECT_EQ(TapeView::opacity(style), 0.9);
}

TEST(TapeView, UndrawableStripsDrawNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (TapeStyle style : allTapeStyles()) {
        for (QSizeF size : {QSizeF(70, 0), QSizeF(0, 19), QSizeF(nan, 19), QSizeF(70, nan), QSizeF(70, -19)}) {
            RecordingDevice device;
            {
                // The inner scope ends the painter before the recorded ops are read.
                QPainter p(&device);
                TapeView::paint(p, style, 1, size);
                TapePainter::paint(p, style, size);
            }
            EXPECT_TRUE(device.ops().empty()) << toString(style).toStdString();
        }
        // Zero height leaves the height-stepped patterns empty rather than looping.
        EXPECT_TRUE(TapePainter::candyStripes(QSizeF(70, 0)).isEmpty());
        EXPECT_TRUE(TapePainter::greenDots(QSizeF(70, 0)).isEmpty());
    }
}

TEST(TapePlacement, FrameOnAGift)
{
    struct Case {
        double frameWidth, s;
        QSizeF size;
    };
    // Width is 0.42 of the frame's, held between 46 s and 92 s; height is 19 s. 220 gives 92.4,
    // cut to 92, and 100 gives 42, raised to 46. At s = 0.5 the range is 23 to 46, so the same 42
    // stands.
    const Case cases[] = {
        {220, 1, QSizeF(92, 19)},   // 0.42 w above 92 s
        {150, 1, QSizeF(63, 19)},   // 0.42 w between
        {100, 1, QSizeF(46, 19)},   // 0.42 w below 46 s
        {100, 0.5, QSizeF(42, 9.5)},
        {300, 2, QSizeF(126, 38)},
    };
    const std::vector<Point> polygon{{0.3, 0.1}, {0.9, 0.5}, {0.5, 0.9}, {0.1, 0.6}};
    for (const Case &c : cases) {
        const CutGeometry cut(polygon, QSizeF(c.frameWidth, c.frameWidth * 0.75));
        const TapePlacement::Frame f = TapePlacement::frame(c.frameWidth, c.s, cut, 12, 0.4);
        EXPECT_NEAR(f.size.width(), c.size.width(), 1e-9) << c.frameWidth << " at " << c.s;
        EXPECT_NEAR(f.size.height(), c.size.height(), 1e-9);
        // The last argument moves the centre sideways by that share of a quarter of the cut's
        // width: 0.25 × 0.4, a tenth of it. The drop below the anchor is 2 s.
        EXPECT_NEAR(f.centre.x(), cut.tapeAnchor.x() + 0.25 * cut.bounds.width() * 0.4, 1e-9);
        EXPECT_NEAR(f.centre.y(), cut.tapeAnchor.y() + 2 * c.s, 1e-9);
    }
    // The transform turns the strip clockwise about its centre.
    TapePlacement::Frame f;
    // Strip coordinates start at the top left, so (40, 10) is the middle and must land on the
    // centre. With y pointing down, a turn of 90 degrees swings the right end from 40 right of the
    // middle to 40 below it, (100, 90).
    f.size = QSizeF(80, 20);
    f.centre = QPointF(100, 50);
    f.angle = 90;
    const QPointF centre = f.transform().map(QPointF(40, 10));
    EXPECT_NEAR(centre.x(), 100, 1e-9);
    EXPECT_NEAR(centre.y(), 50, 1e-9);
    const QPointF rightEnd = f.transform().map(QPointF(80, 10));
    EXPECT_NEAR(rightEnd.x(), 100, 1e-9);
    EXPECT_NEAR(rightEnd.y(), 90, 1e-9);
    // Turned upright, the strip covers x 90 to 110 and y 10 to 90. Lying flat it would have held
    // (135, 50) and missed (100, 85).
    EXPECT_TRUE(f.outline().contains(QPointF(100, 85)));
    EXPECT_FALSE(f.outline().contains(QPointF(135, 50)));
}

} // namespace
