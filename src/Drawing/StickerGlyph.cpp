/*
 * Turns a sticker kind and a box side into a symbol, colour, sizes and finally pixels. paint takes
 * the symbol's outline from SymbolBook, lays a white rim under it and a gradient over it, and
 * hands both to one Layer with the shadow. reach works out the area from the same font size, rim
 * width and shadow without drawing, so a change to what paint puts down must be carried over to
 * reach.
 */
#include "Drawing/StickerGlyph.h"

#include "Drawing/PainterKit.h"
#include "Platform/SymbolBook.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace StickerGlyph {

namespace {

QColor rgb(int r, int g, int b)
{
    return QColor::fromRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0));
}

// A NaN fails the comparison and infinity the second test, so neither reaches the font size.
bool drawableSide(double side)
{
    return side > 0 && std::isfinite(side);
}

} // namespace

QString symbol(StickerKind kind)
{
    switch (kind) {
    case StickerKind::star: return QStringLiteral("star.fill");
    case StickerKind::heart: return QStringLiteral("heart.fill");
    case StickerKind::snowflake: return QStringLiteral("snowflake");
    case StickerKind::tree: return QStringLiteral("tree.fill");
    case StickerKind::gift: return QStringLiteral("gift.fill");
    case StickerKind::bell: return QStringLiteral("bell.fill");
    case StickerKind::sparkles: return QStringLiteral("sparkles");
    case StickerKind::moon: return QStringLiteral("moon.stars.fill");
    case StickerKind::teddy: return QStringLiteral("teddybear.fill");
    case StickerKind::dotRed:
    case StickerKind::dotGreen:
    case StickerKind::dotGold: return QStringLiteral("circle.fill");
    }
    // Reached by a value outside the listed kinds; the switch has no default, so a compiler can
    // warn when a new kind is not handled.
    return QStringLiteral("circle.fill");
}

QColor color(StickerKind kind)
{
    switch (kind) {
    case StickerKind::star:
    case StickerKind::dotGold: return rgb(242, 183, 5);
    case StickerKind::heart:
    case StickerKind::dotRed: return rgb(230, 57, 70);
    case StickerKind::snowflake: return rgb(78, 168, 222);
    case StickerKind::tree:
    case StickerKind::dotGreen: return rgb(45, 147, 108);
    case StickerKind::gift: return rgb(214, 40, 40);
    case StickerKind::bell: return rgb(233, 162, 59);
    case StickerKind::sparkles: return rgb(244, 196, 48);
    case StickerKind::moon: return rgb(61, 90, 128);
    case StickerKind::teddy: return rgb(160, 82, 45);
    }
    return Qt::black;
}

double sizeFactor(const QString &name)
{
    return name == QLatin1String("circle.fill") ? 0.62 : 0.74;
}

double fontSize(StickerKind kind, double side)
{
    // For a side of 100 a star gets 74 and a dot 62, so dots come out smaller in the same box.
    return sizeFactor(symbol(kind)) * side;
}

double rimWidth(double side)
{
    // The minimum takes over below a side of 27.2; a side of 68 gives a rim of 2.
    return std::max(side / 34, 0.8);
}

Layer::Shadow shadow(double side)
{
    const double o = rimWidth(side);
    // Measured in rim widths, so it keeps its proportion to the rim: at side 68 the radius is 2.4
    // and the offset (0.8, 2).
    return {QColor::fromRgbF(0, 0, 0, 0.3f), 1.2 * o, QPointF(0.4 * o, o)};
}

QGradientStops gradientStops(StickerKind kind)
{
    QColor top = color(kind);
    top.setAlphaF(0.78f);
    return {{0.0, top}, {1.0, color(kind)}};
}

QPainterPath outline(StickerKind kind, double side)
{
    if (!drawableSide(side))
        return {};
    return PainterKit::nonZero(SymbolBook::shared().path(symbol(kind), fontSize(kind, side) * emPerPoint, QFont::Black));
}

QRectF reach(StickerKind kind, double side)
{
    if (!drawableSide(side))
        return {};
    const double o = rimWidth(side);
    const Layer::Shadow soft = shadow(side);
    const QRectF glyph = SymbolBook::shared().bounds(symbol(kind), fontSize(kind, side) * emPerPoint, QFont::Black);
    const QRectF rimmed = glyph.adjusted(-o, -o, o, o);
    // At side 68 this is 1.5 * 2.4 + 1 = 4.6 on each side of the shifted rim.
    const double blur = 1.5 * soft.radius + 1; // three standard deviations, and a pixel
    const QRectF box(-side / 2, -side / 2, side, side);
    // The box is joined in, so the result covers the whole box even where the symbol is smaller.
    return rimmed.united(rimmed.translated(soft.offset).adjusted(-blur, -blur, blur, blur)).united(box);
}

void paint(QPainter &painter, StickerKind kind, QPointF centre, double side)
{
    if (!drawableSide(side))
        return;
    const QPainterPath path = outline(kind, side).translated(centre);
    // With no outline there is nothing to rim or shade, so no layer is opened.
    if (path.isEmpty())
        return;
    const double o = rimWidth(side);
    // Glyph and rim; the shadow is handed to the layer separately.
    const QRectF bounds = path.boundingRect().adjusted(-o, -o, o, o);
    Layer::paint(painter, bounds, 1, shadow(side), [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        // The rim: white copies at every offset of {-o, 0, o}², as four hard shadows compound.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                p.fillPath(path.translated(dx * o, dy * o), Qt::white);
        // The gradient runs over the symbol's own height, not the box's, so that both end colours
        // show.
        const QRectF ink = path.boundingRect();
        QLinearGradient gradient(ink.center().x(), ink.top(), ink.center().x(), ink.bottom());
        gradient.setStops(gradientStops(kind));
        // Must follow the rim, which would otherwise cover it. The top of the gradient lets the
        // white copy beneath show through: a heart's green channel of 57 becomes about 0.78 * 57 +
        // 0.22 * 255 = 101 there.
        p.fillPath(path, gradient);
    });
}

} // namespace StickerGlyph
