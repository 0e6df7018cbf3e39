// The shared kit: pens, fill rules, font sizes, rounded rectangles, and the group layer with its shadow.
#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"
#include "Renders.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Qt reads dash patterns and offsets as multiples of the pen width, so lengths in points must be
// divided by it. With width 3, dashes of 12 and 8 become 4 and 8/3, and a phase of 6 becomes 2.
TEST(PainterKit, DashesAndPhaseAreInUnitsOfThePenWidth)
{
    struct Case {
        double width;
        std::vector<double> dashes;
        double phase;
        QList<qreal> pattern;
        double offset;
    };
    const Case cases[] = {
        {3, {12, 8}, 6, {4, 8.0 / 3}, 2},
        {0.5, {1, 2}, 0, {2, 4}, 0},
        // An odd list repeats, as a dash array does.
        {2, {4, 2, 6}, 1, {2, 1, 3, 2, 1, 3}, 0.5},
    };
    for (const Case &c : cases) {
        const QPen pen = PainterKit::dashedPen(Qt::black, c.width, c.dashes, c.phase);
        // The sizes must agree before the loop indexes both lists, so a mismatch ends the test
        // here.
        ASSERT_EQ(pen.dashPattern().size(), c.pattern.size());
        for (qsizetype i = 0; i < c.pattern.size(); ++i)
            EXPECT_NEAR(pen.dashPattern()[i], c.pattern[i], 1e-12) << "width " << c.width << " entry " << i;
        EXPECT_NEAR(pen.dashOffset(), c.offset, 1e-12);
        EXPECT_FALSE(pen.isCosmetic());
    }
    // A zero width cannot divide the dashes, and a Qt pen of width 0 would draw a one-pixel
    // hairline. Zero and NaN therefore both have to give a pen that draws nothing.
    EXPECT_EQ(PainterKit::dashedPen(Qt::black, 0, {3, 3}).style(), Qt::NoPen);
    EXPECT_EQ(PainterKit::dashedPen(Qt::black, std::nan(""), {3, 3}).style(), Qt::NoPen);
}

TEST(PainterKit, PensHaveButtCapsMiterJoinsAndStayInPoints)
{
    // Qt's own defaults are a square cap, a bevel join and a miter limit of 2, so each of these
    // values has to be set by the kit.
    const QPen pen = PainterKit::pen(Qt::red, 0.7);
    EXPECT_EQ(pen.capStyle(), Qt::FlatCap);
    EXPECT_EQ(pen.joinStyle(), Qt::MiterJoin);
    EXPECT_EQ(pen.miterLimit(), 10);
    EXPECT_FALSE(pen.isCosmetic());
    // A 0.7 line drawn at ×3 covers about 2.1 device pixels.
    const QImage image = Renders::render(QSizeF(20, 20), 3, [&](QPainter &p) {
        // Without antialiasing a pixel is either painted or not, which lets the loop below measure
        // the line's thickness by counting.
        p.setRenderHint(QPainter::Antialiasing, false);
        QPainterPath line;
        line.moveTo(0, 10);
        line.lineTo(20, 10);
        p.strokePath(line, pen);
    });
    // Counts painted pixels down one device column, at x = 10 points. A thickness of 2.1 pixels
    // touches two or three rows, depending on where it falls.
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        covered += image.pixelColor(30, y).alpha() > 0 ? 1 : 0;
    EXPECT_GE(covered, 2);
    EXPECT_LE(covered, 3);
}

TEST(PainterKit, FillRulesAreSetExplicitly)
{
    // The same square added twice winds twice around its middle. The non-zero rule counts that as
    // inside, while odd-even sees two crossings and leaves it empty, so one point tells the rules
    // apart.
    QPainterPath twice;
    twice.addRect(0, 0, 10, 10);
    twice.addRect(0, 0, 10, 10);
    EXPECT_EQ(twice.fillRule(), Qt::OddEvenFill);
    EXPECT_TRUE(PainterKit::nonZero(twice).contains(QPointF(5, 5)));
    EXPECT_FALSE(PainterKit::evenOdd(twice).contains(QPointF(5, 5)));
}

// QFont takes whole pixel sizes only, so a size of 15.5 has to travel as points: at 96 dpi it is
// 15.5 × 72 / 96 = 11.625. The check turns the points back into pixels with the device's own
// resolution.
TEST(PainterKit, FontSizeFollowsTheDeviceResolution)
{
    for (int dpi : {72, 96, 144}) {
        QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
        // QImage stores its resolution in whole dots per metre, hence the division by 0.0254 and
        // the rounding.
        device.setDotsPerMeterX(qRound(dpi / 0.0254));
        device.setDotsPerMeterY(qRound(dpi / 0.0254));
        const QFont font = PainterKit::pixelFont(QFont(), 15.5, device);
        EXPECT_NEAR(font.pointSizeF() * device.logicalDpiY() / 72.0, 15.5, 1e-3) << dpi << " dpi";
        EXPECT_EQ(font.hintingPreference(), QFont::PreferNoHinting);
    }
}

TEST(PainterKit, ContinuousRoundedRectStaysInsideAndRoundsItsCorners)
{
    const QRectF rect(10, 20, 50, 66);
    const QPainterPath path = PainterKit::continuousRoundedRect(rect, 3);
    EXPECT_TRUE(rect.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(path.boundingRect()));
    // Equality shows that the curve touches all four sides, where the line above only shows that
    // it does not cross them.
    EXPECT_EQ(path.boundingRect(), rect);
    EXPECT_TRUE(path.contains(rect.center()));
    for (QPointF corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        // A unit step from the corner towards the centre. A plain circular corner of radius 3
        // would begin about 1.24 in along a 45° diagonal, so 0.5 must fall outside the path and 5
        // well inside.
        const QPointF inward = (rect.center() - corner) / std::hypot(rect.center().x() - corner.x(),
                                                                     rect.center().y() - corner.y());
        EXPECT_FALSE(path.contains(corner + inward * 0.5)) << corner.x() << "," << corner.y();
        EXPECT_TRUE(path.contains(corner + inward * 5)) << corner.x() << "," << corner.y();
    }
    // Middles of the sides lie on the straight edges.
    EXPECT_TRUE(path.contains(QPointF(rect.center().x(), rect.top() + 0.01)));
    EXPECT_TRUE(path.contains(QPointF(rect.left() + 0.01, rect.center().y())));
    // A radius too large for the rectangle is held to what fits; none gives the rectangle.
    EXPECT_EQ(PainterKit::continuousRoundedRect(QRectF(0, 0, 10, 10), 100).boundingRect(), QRectF(0, 0, 10, 10));
    EXPECT_TRUE(PainterKit::continuousRoundedRect(QRectF(0, 0, 10, 10), 0).contains(QPointF(0.1, 0.1)));
}

TEST(PainterKit, DeviceScaleIncludesPixelRatioAndTransform)
{
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(3);
    QPainter p(&image);
    // The scaling is applied to points before the rotation, so the axes keep their lengths of 2
    // and 0.5, times the ratio of 3. Reading the matrix diagonal alone would give values shrunk by
    // the cosine of 30°.
    p.rotate(30);
    p.scale(2, 0.5);
    const QSizeF scale = PainterKit::deviceScale(p);
    EXPECT_NEAR(scale.width(), 6, 1e-9);
    EXPECT_NEAR(scale.height(), 1.5, 1e-9);
}

TEST(Layer, OverlapsBlendOnceAtTheGroupOpacity)
{
    // The squares share x from 20 to 30. Painted one by one at half opacity, that strip reaches
    // 0.5 + 0.5 × 0.5 = 0.75, while a group is flattened first and stays at 0.5.
    auto twoSquares = [](QPainter &p) {
        p.fillRect(QRectF(10, 10, 20, 20), Qt::red);
        p.fillRect(QRectF(20, 10, 20, 20), Qt::red);
    };
    const QImage grouped = Renders::render(QSizeF(50, 40), 2, [&](QPainter &p) {
        Layer::paint(p, QRectF(10, 10, 30, 20), 0.5, std::nullopt, twoSquares);
    });
    const QImage loose = Renders::render(QSizeF(50, 40), 2, [&](QPainter &p) {
        p.setOpacity(0.5);
        twoSquares(p);
    });
    EXPECT_NEAR(Renders::at(grouped, 15, 20).alphaF(), 0.5, 0.01);
    EXPECT_NEAR(Renders::at(grouped, 25, 20).alphaF(), 0.5, 0.01); // the overlap
    EXPECT_NEAR(Renders::at(loose, 25, 20).alphaF(), 0.75, 0.01);
    EXPECT_EQ(Renders::at(grouped, 5, 5).alpha(), 0);
}

TEST(Layer, ShadowFallsBelowTheContentSoftlyAndTurnsWithIt)
{
    const Layer::Shadow shadow{QColor(0, 0, 0, 255), 2, QPointF(0, 4)};
    const QImage image = Renders::render(QSizeF(60, 60), 1, [&](QPainter &p) {
        Layer::paint(p, QRectF(20, 20, 20, 20), 1, shadow, [](QPainter &q) { q.fillRect(QRectF(20, 20, 20, 20), Qt::white); });
    });
    // The content spans y 20 to 40, so the shadow moved down by 4 spans 24 to 44 before blurring.
    // Row 41 is 3 inside its lower edge, row 46 is 2 past it and row 18 is 6 above its top.
    EXPECT_EQ(Renders::at(image, 30, 30), QColor(Qt::white));
    EXPECT_GT(Renders::at(image, 30, 41).alpha(), 128);  // under the content's bottom edge
    EXPECT_LT(Renders::at(image, 30, 46).alpha(), 60);   // fading below
    EXPECT_LT(Renders::at(image, 30, 18).alpha(), 20);   // hardly any above
    EXPECT_EQ(Renders::at(image, 5, 5).alpha(), 0);
    // Turned by 90°, "down" for the content points left on the device.
    const QImage turned = Renders::render(QSizeF(60, 60), 1, [&](QPainter &p) {
        // Turning about (30, 30) leaves the square where it was but maps the offset (0, 4) to (-4,
        // 0). The shadow then spans x 16 to 36, which makes 19 dark and 41 nearly clear.
        p.translate(30, 30);
        p.rotate(90);
        p.translate(-30, -30);
        Layer::paint(p, QRectF(20, 20, 20, 20), 1, shadow, [](QPainter &q) { q.fillRect(QRectF(20, 20, 20, 20), Qt::white); });
    });
    EXPECT_GT(Renders::at(turned, 19, 30).alpha(), 128);
    EXPECT_LT(Renders::at(turned, 41, 30).alpha(), 20);
}

TEST(Layer, NeverGrowsBeyondWhatShows)
{
    // Content claiming ten million points still draws what the 40 × 40 device shows.
    const QImage image = Renders::render(QSizeF(40, 40), 2, [&](QPainter &p) {
        // At ratio 2 this is twenty million pixels a side, far more than an image could hold, so
        // the layer has to be cut to the visible part before its pixels are allocated.
        const QRectF huge(-5e6, -5e6, 1e7, 1e7);
        Layer::paint(p, huge, 1, Layer::Shadow{Qt::black, 2, QPointF(0, 1)}, [&](QPainter &q) { q.fillRect(huge, Qt::blue); });
    });
    EXPECT_EQ(Renders::at(image, 20, 20), QColor(Qt::blue));
    EXPECT_EQ(Renders::at(image, 39.5, 39.5), QColor(Qt::blue));
    // And a clip narrows it further.
    const QImage clipped = Renders::render(QSizeF(40, 40), 1, [&](QPainter &p) {
        p.setClipRect(QRectF(0, 0, 10, 10));
        // The ratio is 1 and nothing is transformed, so the clip in points and the visible
        // rectangle in device pixels have the same numbers.
        EXPECT_EQ(Layer::visibleDeviceRect(p), QRectF(0, 0, 10, 10));
        Layer::paint(p, QRectF(0, 0, 40, 40), 1, std::nullopt, [](QPainter &q) { q.fillRect(QRectF(0, 0, 40, 40), Qt::blue); });
    });
    EXPECT_EQ(Renders::at(clipped, 5, 5), QColor(Qt::blue));
    EXPECT_EQ(Renders::at(clipped, 20, 20).alpha(), 0);
}

TEST(Layer, BlurSpreadsEvenlyAndKeepsTheTotal)
{
    // Four full pixels form a 2 × 2 block whose middle lies between columns 20 and 21. Columns 15
    // and 26 are therefore mirror images, as both pairs add up to 41.
    QImage dot(41, 41, QImage::Format_Alpha8);
    dot.fill(0);
    dot.scanLine(20)[20] = 255;
    dot.scanLine(21)[20] = 255;
    dot.scanLine(20)[21] = 255;
    dot.scanLine(21)[21] = 255;
    Layer::blurAlpha(dot, 2);
    double total = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            total += dot.constScanLine(y)[x];
    // The sum of 1020 may drift by 51, which leaves room for rounding to whole alpha values. The
    // image is wide enough that the blur does not reach its corner.
    EXPECT_NEAR(total, 4 * 255, 4 * 255 * 0.05);
    EXPECT_EQ(dot.constScanLine(20)[15], dot.constScanLine(20)[26]); // symmetric about the dot
    EXPECT_GT(dot.constScanLine(20)[20], dot.constScanLine(20)[17]);
    EXPECT_EQ(dot.constScanLine(0)[0], 0);
}

} // namespace
