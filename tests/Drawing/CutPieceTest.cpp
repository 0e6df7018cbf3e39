// Cut pieces and offcuts: the geometry items place things by, and what the render shows.
#include "Drawing/CutGeometry.h"
#include "Drawing/CutoutPiece.h"
#include "Drawing/OffcutPiece.h"
#include "Drawing/PhotoPlaceholder.h"
#include "Drawing/PieceGround.h"
#include "RecordingDevice.h"
#include "Renders.h"
#include "Support/Theme.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Cut points are fractions of this frame, so the expected values below come from multiplying x by
// 200 and y by 150.
constexpr QSizeF frame{200, 150};

// A diamond touching the middle of each side of the frame.
const std::vector<Point> diamond{{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}};

// One flat colour, so a single sampled pixel tells whether the picture shows there. The default
// size has the frame's 4:3 proportions.
QImage solidPicture(QColor colour, QSize size = QSize(400, 300))
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    return picture;
}

// Below three points there is no polygon to measure, so the bounds fall back to the whole frame
// and the anchor to the middle of its top side.
TEST(CutGeometry, BoundsAndTapeAnchor)
{
    struct Case {
        const char *name;
        std::vector<Point> points;
        QRectF bounds;
        QPointF anchor;
    };
    // The anchor's y is the top of the bounds; its x is the mean x of the points at most 0.05
    // below the top. For the flat top that is (0.1 + 0.15 + 0.2 + 0.9) / 4 = 0.3375, or 67.5
    // points. In the last case 0.15 is just within 0.1 + 0.05 and 0.1501 is not, so x is (0.2 +
    // 0.6) / 2 = 0.4, or 80 points.
    const Case cases[] = {
        {"no points", {}, QRectF(0, 0, 200, 150), QPointF(100, 0)},
        {"one point", {{0.3, 0.3}}, QRectF(0, 0, 200, 150), QPointF(100, 0)},
        {"two points", {{0.1, 0.2}, {0.9, 0.8}}, QRectF(0, 0, 200, 150), QPointF(100, 0)},
        {"a unique top point", {{0.3, 0.1}, {0.9, 0.5}, {0.5, 0.9}, {0.1, 0.6}}, QRectF(20, 15, 160, 120),
         QPointF(60, 15)},
        {"a flat top: the mean of its points",
         {{0.1, 0.2}, {0.15, 0.2}, {0.2, 0.2}, {0.9, 0.2}, {0.9, 0.9}, {0.1, 0.9}},
         QRectF(20, 30, 160, 105), QPointF(0.3375 * 200, 30)},
        {"within 5 % of the top counts, below does not",
         {{0.2, 0.1}, {0.6, 0.15}, {0.8, 0.1501}, {0.7, 0.7}}, QRectF(40, 15, 120, 90),
         QPointF(0.4 * 200, 15)},
    };
    for (const Case &c : cases) {
        const CutGeometry g(c.points, frame);
        EXPECT_NEAR(g.bounds.x(), c.bounds.x(), 1e-9) << c.name;
        EXPECT_NEAR(g.bounds.y(), c.bounds.y(), 1e-9) << c.name;
        EXPECT_NEAR(g.bounds.width(), c.bounds.width(), 1e-9) << c.name;
        EXPECT_NEAR(g.bounds.height(), c.bounds.height(), 1e-9) << c.name;
        EXPECT_NEAR(g.tapeAnchor.x(), c.anchor.x(), 1e-9) << c.name;
        EXPECT_NEAR(g.tapeAnchor.y(), c.anchor.y(), 1e-9) << c.name;
    }
}

TEST(CutoutShape, PieceAndOffcutSplitTheFrame)
{
    // An origin away from zero shows that both paths follow the rectangle's position as well as
    // its size: the diamond's centre falls at (10 + 100, 20 + 75) = (110, 95).
    const QRectF rect(10, 20, 200, 150);
    const QPainterPath piece = CutoutShape::path(diamond, rect);
    const QPainterPath offcut = OffcutShape::path(diamond, rect);
    EXPECT_EQ(piece.fillRule(), Qt::WindingFill);
    // The rule matters to the hole: under odd-even filling an area enclosed twice, by the frame
    // and by the cut inside it, is left out, whereas winding could fill it.
    EXPECT_EQ(offcut.fillRule(), Qt::OddEvenFill);
    struct Probe {
        QPointF point;
        bool inPiece, inOffcut;
    };
    // Inside the frame each probe belongs to exactly one of the two shapes, and outside it to
    // neither.
    const Probe probes[] = {
        {QPointF(110, 95), true, false},   // centre
        {QPointF(15, 25), false, true},    // frame corner
        {QPointF(205, 165), false, true},  // other corner
        {QPointF(5, 95), false, false},    // left of the frame
        {QPointF(110, 175), false, false}, // below the frame
    };
    for (const Probe &p : probes) {
        EXPECT_EQ(piece.contains(p.point), p.inPiece) << p.point.x() << "," << p.point.y();
        EXPECT_EQ(offcut.contains(p.point), p.inOffcut) << p.point.x() << "," << p.point.y();
    }
    // Below three points the piece is the frame and nothing is left over.
    const std::vector<Point> two{{0.2, 0.2}, {0.8, 0.8}};
    EXPECT_EQ(CutoutShape::path(two, rect).boundingRect(), rect);
    EXPECT_TRUE(CutoutShape::path(two, rect).contains(QPointF(15, 25)));
    EXPECT_FALSE(OffcutShape::path(two, rect).contains(QPointF(15, 25)));
    EXPECT_FALSE(OffcutShape::path(two, rect).contains(QPointF(110, 95)));
}

TEST(CutoutPiece, PictureInsideTransparentOutside)
{
    const QImage picture = solidPicture(QColor(30, 90, 200));
    for (double ratio : {1.0, 2.0}) {
        const QImage image = Renders::render(frame, ratio, [&](QPainter &p) {
            CutoutPiece::paint(p, &picture, diamond, frame, 1, 1);
        });
        const QColor inside = Renders::meanAround(image, 100, 75);
        // Not an exact match, because the ground carries a paper grain over the picture that
        // shifts its colour a little.
        EXPECT_LE(Renders::distance(inside, QColor(30, 90, 200)), 10) << inside.name().toStdString();
        EXPECT_EQ(inside.alpha(), 255);
        EXPECT_EQ(Renders::at(image, 10, 10).alpha(), 0);
        EXPECT_EQ(Renders::at(image, 190, 140).alpha(), 0);
        // The white edge straddles the cut: half a point outside the upper-left side it still shows.
        const QColor edge = Renders::at(image, 50 - 0.6 * 0.5, 37.5 - 0.8 * 0.5);
        // The side runs from (100, 0) to (0, 75), with its middle at (50, 37.5) and (-0.6, -0.8)
        // as its outward unit normal. A stroke 1.5 wide centred on the cut reaches 0.75 out, so a
        // sample 0.5 out is still on it. The picture's red is only 30, so a red above 150 comes
        // from the white.
        EXPECT_GT(edge.alpha(), 0);
        EXPECT_GT(edge.red(), 150);
    }
}

TEST(CutoutPiece, PlaceholderShowsWithoutPicture)
{
    const QImage image = Renders::render(frame, 2, [&](QPainter &p) {
        CutoutPiece::paint(p, nullptr, {}, frame, 1, 1);
    });
    // The glyph is set at 0.2 × 200 = 40; its frame (18/24 of the em) is solid 0.3 × 40 above the centre.
    const QColor paper = Color::magazinePaper.toQColor();
    // At a size of 40 the glyph is 0.75 × 40 = 30 high, its top 15 above the centre. The sample at
    // y = 75 - 12 = 63 is thus 3 points inside that top, on the solid bar.
    const QColor bar = Renders::at(image, 100, 75 - 0.3 * 40);
    EXPECT_GT(Renders::distance(bar, paper), 30) << bar.name().toStdString();
    EXPECT_LE(Renders::distance(Renders::meanAround(image, 20, 20), paper), 10);
    // The glyph is never below 12 points.
    const QRectF glyph = PhotoPlaceholder::path(QPointF(0, 0), 12).boundingRect();
    // The path is centred on the point it is given, so at size 12 it is 9 high and reaches 4.5 to
    // either side of y = 0.
    EXPECT_NEAR(glyph.height(), 0.75 * 12, 0.2);
    EXPECT_NEAR(glyph.center().y(), 0, 0.2);
}

TEST(CutoutPiece, EdgeWidthAndStrength)
{
    struct Case {
        double s, edge;
        bool drawn;
        double width, alpha;
    };
    // The width is 1.5 s but never under 0.8: at s = 0.4 it would be 0.6 and is raised. The
    // strength is 0.92 times the edge, so 0.5 gives 0.46, and an edge of 0 makes no stroke at all
    // rather than an invisible one.
    const Case cases[] = {
        {1, 1, true, 1.5, 0.92},
        {0.4, 1, true, 0.8, 0.92},
        {2, 0.5, true, 3, 0.46},
        {1, 0, false, 0, 0},
    };
    const QImage picture = solidPicture(Qt::red);
    for (const Case &c : cases) {
        RecordingDevice device;
        {
            // The inner scope ends the painter before the device's record is read.
            QPainter p(&device);
            CutoutPiece::paint(p, &picture, diamond, frame, c.s, c.edge);
        }
        const std::vector<PaintOp> strokes = device.ofKind(PaintOp::Stroke);
        // Asserted, not just expected, since the lines below index the first stroke.
        ASSERT_EQ(strokes.size(), c.drawn ? 1u : 0u) << "s " << c.s << " edge " << c.edge;
        if (c.drawn) {
            EXPECT_NEAR(strokes[0].width, c.width, 1e-9);
            EXPECT_NEAR(strokes[0].color.alphaF(), c.alpha, 1e-3);
            EXPECT_EQ(strokes[0].color.rgb(), QColor(Qt::white).rgb());
            EXPECT_EQ(strokes[0].bounds, QRectF(0, 0, 200, 150)); // along the cut itself
        }
        // The ground is the kept rendering, filling the cut as a texture.
        const std::vector<PaintOp> fills = device.ofKind(PaintOp::Fill);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].style, Qt::TexturePattern);
        EXPECT_EQ(fills[0].bounds, QRectF(QPointF(), frame));
    }
}

TEST(OffcutPiece, ShowsTheFrameAroundTheHoleWithAShadow)
{
    const QImage picture = solidPicture(QColor(30, 90, 200));
    // The frame is moved in by 10, which leaves a margin of 10 on each side where the shadow can
    // be seen.
    const QSizeF canvas(220, 170);
    const QImage image = Renders::render(canvas, 1, [&](QPainter &p) {
        p.translate(10, 10);
        OffcutPiece::paint(p, &picture, diamond, frame);
    });
    EXPECT_LE(Renders::distance(Renders::meanAround(image, 15, 15), QColor(30, 90, 200)), 10);
    EXPECT_EQ(Renders::at(image, 110, 85).alpha(), 0); // where the piece was
    // The frame's bottom lies at 10 + 150 = 160, so this pixel is just under it and holds shadow
    // alone: present, yet less than half opaque.
    const int shadow = Renders::at(image, 30, 161).alpha();
    EXPECT_GT(shadow, 0); // below the frame
    EXPECT_LT(shadow, 128);
    // Nothing is left of a polygon below three points.
    const QImage none = Renders::render(canvas, 1, [&](QPainter &p) { OffcutPiece::paint(p, &picture, {}, frame); });
    EXPECT_EQ(Renders::at(none, 15, 15).alpha(), 0);
}

TEST(CutoutPiece, UndrawableSizesAndHugeFramesAreSafe)
{
    const QImage picture = solidPicture(Qt::green);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN needs its own case: it compares false with everything, so a test such as width <= 0
    // would let it through.
    for (QSizeF size : {QSizeF(0, 150), QSizeF(200, 0), QSizeF(nan, 150), QSizeF(-1, -1)}) {
        RecordingDevice device;
        {
            QPainter p(&device);
            CutoutPiece::paint(p, &picture, diamond, size, 1, 1);
            OffcutPiece::paint(p, &picture, diamond, size);
        }
        EXPECT_TRUE(device.ops().empty()) << size.width() << "×" << size.height();
    }
    // A gift ten million points wide read from a file: the shown part is drawn, nothing giant is made.
    const QImage image = Renders::render(QSizeF(50, 50), 1, [&](QPainter &p) {
        // Kept whole at four bytes a pixel, this ground would take 400 terabytes. The canvas sees
        // only the top-left 50 points, which belong both to the uncut frame and to the offcut
        // outside the diamond, so both calls have green to draw there.
        CutoutPiece::paint(p, &picture, {}, QSizeF(1e7, 1e7), 1, 1);
        OffcutPiece::paint(p, &picture, diamond, QSizeF(1e7, 1e7));
    });
    EXPECT_LE(Renders::distance(Renders::meanAround(image, 25, 25), QColor(Qt::green)), 10);
}

TEST(PieceGround, KeptPerPixelsAndShrunkSmoothly)
{
    // One-pixel black and white stripes: a smooth shrink gives grey, a plain one black or white.
    QImage stripes(1400, 1050, QImage::Format_ARGB32_Premultiplied);
    // Shrinking 1400 columns to 140 puts five black and five white ones into each pixel, a mean of
    // about 128; picking single columns would give 0 or 255.
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 2 == 0 ? 0xff000000 : 0xffffffff);
    const QImage ground = PieceGround::at(stripes, frame, QSize(140, 105));
    ASSERT_EQ(ground.size(), QSize(140, 105));
    for (int x : {3, 50, 101}) {
        const QColor seen = ground.pixelColor(x, 40);
        EXPECT_NEAR(seen.red(), 128, 24) << x;
    }
    // Equal cache keys mean the same image data handed out again, not a second rendering that
    // happens to look alike.
    EXPECT_EQ(PieceGround::at(stripes, frame, QSize(140, 105)).cacheKey(), ground.cacheKey());
    EXPECT_EQ(PieceGround::at(stripes, frame, QSize(280, 210)).size(), QSize(280, 210));
    // This would be 4.8 GB at four bytes a pixel. It is refused with a null image, so a caller has
    // to be ready for null even when the picture is good.
    EXPECT_TRUE(PieceGround::at(stripes, frame, QSize(40000, 30000)).isNull());
    EXPECT_TRUE(PieceGround::at(QImage(), frame, QSize(140, 105)).isNull());
}

TEST(PieceGround, PaperPictureThenOverlayGrain)
{
    const QImage picture = solidPicture(Qt::red);
    RecordingDevice device;
    {
        QPainter p(&device);
        // The painter arrives half transparent to show what becomes of an opacity it already has:
        // the grain's 0.05 below is a tenth of this 0.5, and a flat 0.1 would fail.
        p.setOpacity(0.5);
        PieceGround::render(p, picture, frame);
    }
    ASSERT_EQ(device.ops().size(), 3u);
    EXPECT_EQ(device.ops()[0].kind, PaintOp::Fill);
    EXPECT_EQ(device.ops()[0].color.rgb(), Color::magazinePaper.toQColor().rgb());
    EXPECT_EQ(device.ops()[1].kind, PaintOp::Picture);
    EXPECT_EQ(device.ops()[1].bounds, QRectF(QPointF(), frame));
    // Overlay blends with what is already there, so the grain has to come after both the paper and
    // the picture.
    EXPECT_EQ(device.ops()[2].mode, QPainter::CompositionMode_Overlay);
    EXPECT_NEAR(device.ops()[2].opacity, 0.05, 1e-9);
    EXPECT_EQ(device.ops()[2].style, Qt::TexturePattern);
}

} // namespace
