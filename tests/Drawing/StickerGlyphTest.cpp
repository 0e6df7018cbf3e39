// The sticker glyph: looks of the kinds, its size rule, rim, shadow and a stable render.
#include "Drawing/StickerGlyph.h"
#include "Renders.h"

#include <gtest/gtest.h>

namespace {

// Paints one sticker of any kind, not just the dots, in the middle of a clear 60 × 60 canvas. The
// tests below sample around (30, 30) in points, whatever the ratio.
QImage dot(StickerKind kind, double side, double ratio = 2)
{
    return Renders::render(QSizeF(60, 60), ratio,
                           [&](QPainter &p) { StickerGlyph::paint(p, kind, QPointF(30, 30), side); });
}

TEST(StickerGlyph, LooksOfTheKinds)
{
    struct Case {
        StickerKind kind;
        const char *symbol;
        QColor color;
        // Font size per unit of side: a side of 50 gives 37 at 0.74, and 31 at the dots' 0.62.
        double factor;
    };
    const Case cases[] = {
        {StickerKind::star, "star.fill", QColor(242, 183, 5), 0.74},
        {StickerKind::heart, "heart.fill", QColor(230, 57, 70), 0.74},
        {StickerKind::snowflake, "snowflake", QColor(78, 168, 222), 0.74},
        {StickerKind::tree, "tree.fill", QColor(45, 147, 108), 0.74},
        {StickerKind::gift, "gift.fill", QColor(214, 40, 40), 0.74},
        {StickerKind::bell, "bell.fill", QColor(233, 162, 59), 0.74},
        {StickerKind::sparkles, "sparkles", QColor(244, 196, 48), 0.74},
        {StickerKind::moon, "moon.stars.fill", QColor(61, 90, 128), 0.74},
        {StickerKind::teddy, "teddybear.fill", QColor(160, 82, 45), 0.74},
        {StickerKind::dotRed, "circle.fill", QColor(230, 57, 70), 0.62},
        {StickerKind::dotGreen, "circle.fill", QColor(45, 147, 108), 0.62},
        {StickerKind::dotGold, "circle.fill", QColor(242, 183, 5), 0.62},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(StickerGlyph::symbol(c.kind), QLatin1String(c.symbol));
        // QColor's == also compares the colour model, hence toRgb() before the comparison with an
        // RGB constant.
        EXPECT_EQ(StickerGlyph::color(c.kind).toRgb(), c.color);
        EXPECT_DOUBLE_EQ(StickerGlyph::fontSize(c.kind, 50), c.factor * 50);
        EXPECT_FALSE(StickerGlyph::outline(c.kind, 40).isEmpty());
        const QGradientStops stops = StickerGlyph::gradientStops(c.kind);
        // ASSERT, since the lines below index both stops.
        ASSERT_EQ(stops.size(), 2);
        EXPECT_EQ(stops[0].first, 0.0);
        EXPECT_NEAR(stops[0].second.alphaF(), 0.78, 1e-3);
        EXPECT_EQ(stops[1].first, 1.0);
        EXPECT_EQ(stops[1].second, c.color);
    }
}

TEST(StickerGlyph, RimAndShadowFollowTheSide)
{
    struct Case {
        double side, rim;
    };
    // The rim is side / 34 but at least 0.8. The two meet at 27.2 / 34 = 0.8, so 10 is raised to
    // 0.8 while 68 gives 2. The shadow scales with the rim: at 68 its radius is 2.4 and its offset
    // (0.8, 2).
    for (const Case &c : {Case{10, 0.8}, Case{27.2, 0.8}, Case{34, 1}, Case{68, 2}, Case{140, 140 / 34.0}}) {
        EXPECT_DOUBLE_EQ(StickerGlyph::rimWidth(c.side), c.rim) << c.side;
        const Layer::Shadow shadow = StickerGlyph::shadow(c.side);
        EXPECT_NEAR(shadow.color.alphaF(), 0.3, 1e-3);
        EXPECT_EQ(shadow.color.black(), 255);
        EXPECT_DOUBLE_EQ(shadow.radius, 1.2 * c.rim);
        EXPECT_DOUBLE_EQ(shadow.offset.x(), 0.4 * c.rim);
        EXPECT_DOUBLE_EQ(shadow.offset.y(), c.rim);
    }
}

TEST(StickerGlyph, OneCalibrationFromFontSizeToHeight)
{
    // The dot's circle stands as tall as its font size (plus the black weight's thickening).
    const double height = StickerGlyph::outline(StickerKind::dotRed, 40).boundingRect().height();
    // 0.62 × 40 = 24.8, with 5 %, or 1.24, left for the thickening.
    EXPECT_NEAR(height, 0.62 * 40, 0.62 * 40 * 0.05);
    const QRectF star = StickerGlyph::outline(StickerKind::star, 40).boundingRect();
    EXPECT_LT(star.height(), 0.74 * 40 * 1.08);
    // The outline is centred on x = 0 rather than starting there.
    EXPECT_NEAR(star.center().x(), 0, 1);
}

TEST(StickerGlyph, DotRenderHasColourRimShadowAndClearCorners)
{
    const QImage image = dot(StickerKind::dotRed, 40);
    // Half the outline's width is the circle's radius, and the rim adds o = 40 / 34, about 1.18,
    // outside it. The sample points below are built from these two.
    const double r = StickerGlyph::outline(StickerKind::dotRed, 40).boundingRect().width() / 2;
    const double o = StickerGlyph::rimWidth(40);
    // Near the bottom the gradient is at full colour.
    EXPECT_LE(Renders::distance(Renders::meanAround(image, 30, 30 + r - 2, 3), QColor(230, 57, 70)), 8);
    // Above it the colour thins over the white rim behind it.
    const QColor top = Renders::at(image, 30, 30 - r + 1);
    // At 0.78 alpha over white, green at the very top comes to 0.78 × 57 + 0.22 × 255, about 101,
    // well over the limit of 72.
    EXPECT_GT(top.green(), 57 + 15);
    // Just outside the circle, within the rim: white, opaque.
    for (const QPointF p : {QPointF(30 + r + o / 2, 30), QPointF(30 - r - o / 2, 30), QPointF(30, 30 - r - o / 2)}) {
        const QColor c = Renders::at(image, p.x(), p.y());
        EXPECT_GE(c.red(), 250) << p.x() << "," << p.y();
        EXPECT_GE(c.blue(), 250) << p.x() << "," << p.y();
        EXPECT_GE(c.alpha(), 240) << p.x() << "," << p.y();
    }
    // The soft shadow falls right and down, not up.
    const QColor below = Renders::at(image, 30, 30 + r + o + 0.6);
    // As far beyond the rim as the sample below it, so the shadow's offset accounts for the
    // difference.
    const QColor above = Renders::at(image, 30, 30 - r - o - 0.6);
    EXPECT_GT(below.alpha(), 20);
    EXPECT_LT(below.red(), 40);
    EXPECT_LT(above.alpha(), below.alpha() / 3);
    EXPECT_EQ(Renders::at(image, 1, 1).alpha(), 0);
    EXPECT_EQ(Renders::at(image, 58, 58).alpha(), 0);
}

TEST(StickerGlyph, RenderIsDeterministicAndReachHoldsIt)
{
    for (StickerKind kind : allStickerKinds()) {
        SCOPED_TRACE(toString(kind).toStdString());
        const QImage first = dot(kind, 44, 3);
        EXPECT_EQ(first, dot(kind, 44, 3));
        // reach is given around the origin, while dot() paints at (30, 30).
        const QRectF reach = StickerGlyph::reach(kind, 44).translated(30, 30);
        const double ratio = first.devicePixelRatio();
        // Any trace of ink counts, shadow included. Pixel centres are turned into points first: at
        // ratio 3, pixel 89 lies at 89.5 / 3 = 29.83.
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x)
                if (qAlpha(first.pixel(x, y)) > 0 && !reach.contains(QPointF((x + 0.5) / ratio, (y + 0.5) / ratio)))
                    ADD_FAILURE() << "ink outside reach at " << x << "," << y;
    }
}

TEST(StickerGlyph, NothingForASideThatIsNotDrawable)
{
    for (double side : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const QImage image = dot(StickerKind::star, side);
        // For side 0 this compares like with like, so the clear centre checked next is what shows
        // that the shared picture has no ink there.
        EXPECT_EQ(Renders::worstAlphaDifference(image, dot(StickerKind::star, 0)), 0);
        EXPECT_EQ(Renders::at(image, 30, 30).alpha(), 0);
        EXPECT_TRUE(StickerGlyph::reach(StickerKind::star, side).isNull());
    }
}

} // namespace
