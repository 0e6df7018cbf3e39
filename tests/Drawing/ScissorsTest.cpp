// The cutting animation: poses along a path, the scissors glyph, the overlay's frames and the guard
// against polygons that are not numbers.
#include "Drawing/CutGeometry.h"
#include "Drawing/CutOverlay.h"
#include "Drawing/PathSampler.h"
#include "Drawing/ScissorsPainter.h"
#include "Renders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double pi = std::numbers::pi;

// The unit square stretched to a side of 100. It starts at the top left and runs clockwise on
// screen for 400, so t × 400 is the distance travelled: 0.25 is the top right corner.
QPainterPath square100()
{
    return CutoutShape::path({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, QRectF(0, 0, 100, 100));
}

TEST(PathSampler, PoseAlongASquare)
{
    struct Case {
        double t;
        QPointF point;
        double angle;
    };
    // Angles are in radians, taken from the point 3 % (12 units) further back to the current one.
    // At 0.26 the pose is 104 along, at (100, 4); 92 along is (92, 0), so the heading is (8, 4).
    // At 0.25 both points still lie on the top side and the angle is 0.
    const Case cases[] = {
        {-1, {0.8, 0}, 0},            // clamped to 0.002; nothing behind it yet
        {0, {0.8, 0}, 0},
        {0.1, {40, 0}, 0},
        {0.25, {100, 0}, 0},
        {0.26, {100, 4}, std::atan2(4, 8)}, // the heading turns over the last 3 %
        {0.5, {100, 100}, pi / 2},
        {0.8, {0, 80}, -pi / 2},
        {1, {0, 0}, -pi / 2},          // back at the start along the closing side
        {2, {0, 0}, -pi / 2},
    };
    const QPainterPath path = square100();
    for (const Case &c : cases) {
        const PathSampler::Pose pose = PathSampler::pose(path, c.t);
        EXPECT_NEAR(pose.point.x(), c.point.x(), 1e-9) << c.t;
        EXPECT_NEAR(pose.point.y(), c.point.y(), 1e-9) << c.t;
        EXPECT_NEAR(pose.angle, c.angle, 1e-9) << c.t;
    }
}

TEST(PathSampler, EmptyAndDegeneratePaths)
{
    const PathSampler::Pose none = PathSampler::pose(QPainterPath(), 0.5);
    EXPECT_EQ(none.point, QPointF(0, 0));
    EXPECT_EQ(none.angle, 0);
    // A path with a point but no length: the pose must rest on that point with angle 0, without
    // dividing by the length.
    QPainterPath dot;
    dot.moveTo(7, 9);
    dot.lineTo(7, 9);
    const PathSampler::Pose still = PathSampler::pose(dot, 0.7);
    EXPECT_EQ(still.point, QPointF(7, 9));
    EXPECT_EQ(still.angle, 0);
    EXPECT_TRUE(PathSampler::trimmed(square100(), 0).isEmpty());
    EXPECT_TRUE(PathSampler::trimmed(square100(), nan).isEmpty());
    // 0.375 of the perimeter of 400 is 150: the top side and half of the right one.
    EXPECT_NEAR(PathSampler::trimmed(square100(), 0.375).length(), 150, 1e-9);
    EXPECT_NEAR(PathSampler::trimmed(square100(), 1).length(), 400, 1e-9);
}

TEST(CutOverlay, SnipsFromThePerimeterInViewPoints)
{
    struct Case {
        std::vector<Point> points;
        QSizeF size;
        double snips;
    };
    // One snip per 16 units of perimeter, with a floor of 4. The square gives 400 / 16 = 25; the
    // small triangle, 34.1 around, would give 2.1 and is raised to 4. Where the points are
    // unusable the frame counts instead: 2 × (220 + 165) = 770. A size that is not a number leaves
    // just the floor.
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {100, 100}, 25},
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {50, 50}, 12.5}, // the same gift at s = 0.5
        {{{0, 0}, {1, 0}, {0, 1}}, {10, 10}, 4},            // short outlines still snip four times
        {{{0, 0}, {1, 1}}, {220, 165}, 770.0 / 16},         // fewer than three points: the frame
        {{{0, 0}, {nan, 0.5}, {1, 1}}, {220, 165}, 770.0 / 16},
        {{{0, 0}, {0.5, std::numeric_limits<double>::infinity()}, {1, 1}}, {100, 100}, 25},
        {{{0, 0}, {1, 0}, {1, 1}}, {nan, 100}, 4},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(CutOverlay::snips(c.points, c.size), c.snips) << c.size.width();
}

TEST(CutOverlay, NonFinitePointsCutAroundTheFrame)
{
    // A single coordinate that is not a number spoils the whole polygon. The path, the geometry
    // and the painted overlay must then agree on the plain frame, or the cut would run along
    // another outline than the gift's.
    const std::vector<Point> broken{{0.1, 0.1}, {nan, 0.2}, {0.9, 0.9}, {0.1, 0.9}};
    EXPECT_FALSE(CutPolygon::usable(broken));
    EXPECT_FALSE(CutPolygon::usable({{0, 0}, {1, 1}}));
    EXPECT_TRUE(CutPolygon::usable({{0, 0}, {1, 0}, {1, 1}}));
    const QRectF frame(0, 0, 80, 60);
    EXPECT_EQ(CutoutShape::path(broken, frame).boundingRect(), frame);
    EXPECT_EQ(CutGeometry(broken, frame.size()).bounds, frame);
    // At 0.5 the cut has covered 140 of the frame's 280, the top and right sides. The sample at 40
    // along the top lies well behind the scissors; the extra 0.1 picks the first pixel row below
    // the edge, 20.1 × 4 = 80.
    const QImage image = Renders::render(QSizeF(120, 100), 4, [&](QPainter &p) {
        p.translate(20, 20);
        CutOverlay::paint(p, broken, frame.size(), 0.5);
    });
    // Halfway round, the white line has run along the frame's top edge.
    EXPECT_EQ(Renders::at(image, 20 + 40, 20.1), QColor(Qt::white));
}

TEST(CutOverlay, ProgressFromTheClock)
{
    struct Case {
        double now, start, duration, p;
    };
    // Progress is the elapsed share of the duration, held between 0 and 1: (10.5 − 10) / 2 = 0.25.
    // A duration of zero is done at once after the start but still 0 before it, and a value that
    // is not a number gives 0.
    const Case cases[] = {
        {9, 10, 2, 0}, {10, 10, 2, 0}, {10.5, 10, 2, 0.25}, {12, 10, 2, 1}, {30, 10, 2, 1},
        {nan, 10, 2, 0}, {11, 10, nan, 0}, {11, 10, 0, 1}, {9, 10, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(CutOverlay::progress(c.now, c.start, c.duration), c.p) << c.now << " " << c.duration;
}

TEST(CutOverlay, FramesAtChosenProgress)
{
    const QPainterPath path = square100();
    const CutOverlay::Frame start = CutOverlay::frame(path, 25, 0);
    EXPECT_TRUE(start.cut.isEmpty());
    EXPECT_EQ(start.openness, 0);
    EXPECT_TRUE(start.showsScissors);
    // 25 snips × 0.02 is half a snip, where the sine peaks.
    const CutOverlay::Frame quarter = CutOverlay::frame(path, 25, 0.02); // sin(π/2): wide open
    EXPECT_NEAR(quarter.openness, 1, 1e-12);
    EXPECT_NEAR(ScissorsPainter::halfAngle(quarter.openness), 23, 1e-9);
    const CutOverlay::Frame end = CutOverlay::frame(path, 25, 1);
    EXPECT_FALSE(end.showsScissors);
    EXPECT_NEAR(end.cut.length(), 400, 1e-9);
    // Progress that is not a number must give closed blades, not pass into the sine.
    EXPECT_EQ(CutOverlay::frame(path, 25, nan).openness, 0);
}

// Bounding box of the handles' red in an image.
QRect redPixels(const QImage &image)
{
    // Uniting a null rectangle with a pixel gives that pixel, so the box needs no first case and
    // stays empty when nothing red is found.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The alpha limit drops antialiased edges; the green and blue limits keep out the
            // white line.
            if (c.alpha() > 200 && c.red() > 150 && c.green() < 90 && c.blue() < 110)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST(CutOverlay, ScissorsKeepTheirSizeAtAnyScaleAndLeaveAtTheEnd)
{
    const std::vector<Point> points{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
    QRect boxes[2];
    // Only the frame shrinks, the painter itself is not scaled, so scissors sized from the frame
    // would come out half as big in the second image.
    const double scales[] = {1, 0.5};
    for (int i = 0; i < 2; ++i) {
        const QSizeF frame(200 * scales[i], 200 * scales[i]);
        // The extra 80 points leave a margin of 40 on each side, room for scissors that hang over
        // the outline.
        const QImage image = Renders::render(frame + QSizeF(80, 80), 2, [&](QPainter &p) {
            p.translate(40, 40);
            CutOverlay::paint(p, points, frame, 0.1);
        });
        boxes[i] = redPixels(image);
        ASSERT_FALSE(boxes[i].isEmpty()) << scales[i];
    }
    // Boxes are in pixels, two to the point, so the tolerance is one point.
    EXPECT_NEAR(boxes[0].width(), boxes[1].width(), 2);
    EXPECT_NEAR(boxes[0].height(), boxes[1].height(), 2);
    EXPECT_LE(boxes[0].width(), 80); // within 40 points at ×2
    const QImage done = Renders::render(QSizeF(280, 280), 2, [&](QPainter &p) {
        p.translate(40, 40);
        CutOverlay::paint(p, points, QSizeF(200, 200), 1);
    });
    EXPECT_TRUE(redPixels(done).isEmpty());
}

TEST(CutOverlay, WhiteLineGrowsBehindTheScissors)
{
    const std::vector<Point> points{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const QSizeF frame(200, 200);
    // Tells whether the outline at (x, y) is covered by the white line. 20 undoes the translation,
    // and 0.1 lands in the first pixel to the right of and below the outline. The comparison is
    // exact, so a pixel blended with anything else does not count as white.
    auto white = [&](double p, double x, double y) {
        const QImage image = Renders::render(QSizeF(240, 240), 4, [&](QPainter &painter) {
            painter.translate(20, 20);
            CutOverlay::paint(painter, points, frame, p);
        });
        return Renders::at(image, 20.1 + x, 20.1 + y) == QColor(Qt::white);
    };
    EXPECT_FALSE(white(0, 60, 0)) << "no white line at the start";
    // A quarter of the perimeter of 800 ends at the top right corner: the middle of the top side
    // is behind it, the middle of the right side ahead. The left side, tested at progress 1, is
    // the last to be cut.
    EXPECT_TRUE(white(0.25, 100, 0));
    EXPECT_FALSE(white(0.25, 200, 100)) << "ahead of the scissors";
    EXPECT_TRUE(white(1, 0, 100)) << "the whole outline once cut";
}

TEST(ScissorsPainter, BladesOpenWithOpenness)
{
    // Near the blade tips the steel's spread grows with the opening.
    auto spread = [](double openness) {
        const QImage image = Renders::render(QSizeF(40, 40), 4, [&](QPainter &p) {
            ScissorsPainter::draw(p, QSizeF(40, 40), openness);
        });
        // 18 + 16.64 = 34.64 points, which is pixel column 138 of 160. The spread is the distance
        // in pixels between the topmost and bottommost solid pixel in that column.
        const double x = 0.45 * 40 + 0.8 * 0.52 * 40;
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(int(x * 4), y).alpha() > 200) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        return bottom - top;
    };
    EXPECT_LT(spread(0), spread(0.5));
    EXPECT_LT(spread(0.5), spread(1));
    // A size that is not a number must leave the image untouched.
    const QImage none = Renders::render(QSizeF(10, 10), 1, [](QPainter &p) {
        ScissorsPainter::draw(p, QSizeF(nan, 40), 1);
    });
    EXPECT_EQ(Renders::at(none, 5, 5).alpha(), 0);
}

// Mean difference of the premultiplied channels (0…255) over the pixels either image covers.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    qint64 count = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Rows are read raw as 32-bit pixels, with a's size used for both. The images must
        // therefore share one size and a 32-bit premultiplied format, as those from
        // Renders::render do.
        const auto *u = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *v = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // Pixels empty in both images are left out; counting them would let a large blank
            // background dilute the mean and hide a real difference.
            if (qAlpha(u[x]) == 0 && qAlpha(v[x]) == 0)
                continue;
            sum += std::abs(qRed(u[x]) - qRed(v[x])) + std::abs(qGreen(u[x]) - qGreen(v[x])) +
                   std::abs(qBlue(u[x]) - qBlue(v[x])) + std::abs(qAlpha(u[x]) - qAlpha(v[x]));
            ++count;
        }
    }
    // Divided by the four channels: a pixel that differs by 8 in alpha alone adds 2 to the mean.
    // Two blank images give 0 rather than a division by zero.
    return count ? sum / (4.0 * double(count)) : 0;
}

// A closed outline of 60 points with seven lobes. The radius swings between 0.37 and 0.47 around
// the centre, so the points stay inside the unit square.
std::vector<Point> wobbly()
{
    std::vector<Point> points;
    for (int i = 0; i < 60; ++i) {
        const double a = 2 * pi * i / 60;
        const double r = 0.42 + 0.05 * std::sin(7 * a);
        points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
    }
    return points;
}

TEST(CutOverlay, KeptFramesMatchFreshOnes)
{
    struct Case {
        double p;
        double ratio;
        QPointF at;
        double scale;
    };
    // Ratios in turn, so a glyph kept for one scale would show at another.
    const Case cases[] = {
        {0.1, 2, {20, 20}, 1},      {0.37, 2, {20.3, 19.6}, 1}, {0.37, 1, {20, 20}, 1},
        {0.62, 1, {20.5, 20.25}, 1}, {0.9, 3, {20, 20}, 1},     {0.62, 2, {20, 20}, 0.6},
        {0.25, 2, {20.7, 20.1}, 1.5},
    };
    const QSizeF frame(220, 165);
    const QPainterPath path = CutoutShape::path(wobbly(), QRectF(QPointF(), frame));
    const double snips = CutOverlay::snips(wobbly(), frame);
    auto render = [&](const Case &c, double p, bool kept) {
        // The canvas is 370 × 287.5 points, enough for the largest case: at scale 1.5 the frame
        // reaches 20.7 + 330 = 350.7 across.
        return Renders::render(frame * 1.5 + QSizeF(40, 40), c.ratio, [&](QPainter &painter) {
            painter.translate(c.at);
            painter.scale(c.scale, c.scale);
            if (kept)
                CutOverlay::paint(painter, path, snips, p);
            else
                CutOverlay::paintAfresh(painter, path, snips, p);
        });
    };
    for (const Case &c : cases) {
        // The reference is painted without the caches; both passes below are measured against it.
        const QImage fresh = render(c, c.p, false);
        for (int pass = 0; pass < 2; ++pass) // drawn and then taken from the caches
            EXPECT_LT(meanDifference(render(c, c.p, true), fresh), 2.5) << c.p << " ×" << c.ratio << " pass " << pass;
        // The bound sees a glyph a little more open, or the guide a pixel off.
        EXPECT_GT(meanDifference(render(c, c.p + 0.003, false), fresh), 8.0) << c.p;
        // 1 / ratio points is exactly one device pixel, whatever the ratio.
        const QImage moved = render({c.p, c.ratio, c.at + QPointF(1 / c.ratio, 0), c.scale}, c.p, false);
        EXPECT_GT(meanDifference(moved, fresh), 8.0) << c.p;
    }
}

TEST(ScissorsPainter, KeptGlyphMatchesAFreshOne)
{
    // Turned, at fractions of a pixel, between the kept steps of openness.
    for (const double ratio : {1.0, 2.0})
        for (const double openness : {0.0, 0.33, 0.5 + 0.5 / ScissorsPainter::opennessSteps, 1.0})
            for (const double angle : {0.0, 17.0, 135.0, -80.0}) {
                // The glyph's box of 40 is turned about its middle: shift back by 20, rotate, then
                // move to the centre of the image. Points go through these calls in reverse, so
                // changing their order would swing the glyph round its corner instead. The allowed
                // difference is 6.5 at ratio 1 and 3.25 at ratio 2.
                auto render = [&](bool kept) {
                    return Renders::render(QSizeF(80, 80), ratio, [&](QPainter &p) {
                        p.translate(40.3, 39.8);
                        p.rotate(angle);
                        p.translate(-20, -20);
                        if (kept)
                            ScissorsPainter::draw(p, QSizeF(40, 40), openness);
                        else
                            ScissorsPainter::drawAfresh(p, QSizeF(40, 40), openness);
                    });
                };
                // Edges turned from a kept image soften a little, less so on finer screens.
                EXPECT_LT(meanDifference(render(true), render(false)), 6.5 / ratio) << ratio << " " << openness << " " << angle;
            }
}

} // namespace
