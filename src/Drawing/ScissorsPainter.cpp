/*
 * Draws a pair of scissors with a shadow, either directly or from a kept image. The direct way
 * turns two mirrored blades about a pivot inside one shadowed layer. For suitable painters the
 * other way renders that same drawing once into an oversampled image, crops it, keeps it in a
 * per-thread map and places it through the painter's current transform. Both ways share the canvas
 * coordinates, so the caller need not know which one ran.
 */
#include "Drawing/ScissorsPainter.h"

#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"

#include <QLinearGradient>
#include <QPainter>

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace ScissorsPainter {

namespace {

const QColor handleRed(215, 38, 61);

QColor grey(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

// One blade and its handle, drawn from the pivot; side +1 for the first blade, −1 for its mirror.
void blade(QPainter &painter, double L, double side)
{
    QPainterPath outline;
    // Two curves run from just behind the pivot to the tip at L and back. The deep one bulges to
    // the given side and the shallow one slightly to the other, so the blades overlap near the
    // pivot.
    outline.moveTo(-0.08 * L, 0);
    outline.quadTo(0.35 * L, side * 0.17 * L, L, 0);
    outline.quadTo(0.4 * L, -side * 0.03 * L, -0.08 * L, 0);
    outline.closeSubpath();
    QLinearGradient steel(0, 0, L, 0.25 * L);
    steel.setColorAt(0, grey(0.97));
    steel.setColorAt(1, grey(0.62));
    painter.fillPath(PainterKit::nonZero(outline), steel);
    painter.strokePath(outline, PainterKit::pen(grey(0.3), 0.6));

    // The handle lies behind the pivot on the side its blade bulges to; the ring is centred on the
    // end of the arm.
    const QPointF end(-0.62 * L, side * 0.16 * L);
    painter.setPen(PainterKit::pen(handleRed, 0.14 * L, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(0, 0), end);
    painter.setPen(PainterKit::pen(handleRed, 0.11 * L));
    painter.drawEllipse(end, 0.2 * L, 0.16 * L);
}

// The glyph and its shadow in device pixels at a scale, and where its top-left sits on the canvas.
struct Glyph {
    QImage image;
    QPointF origin;
};

// The kept glyph has this many pixels to each device pixel, so that turning it blurs it less.
constexpr double oversample = 2;

using GlyphKey = std::tuple<double, double, int, double>; // size, step, scale

// The smallest rectangle holding every pixel that is not transparent.
QRect opaqueBounds(const QImage &image)
{
    // Starts as a null rectangle, which uniting with the first used row replaces. Rows without a
    // visible pixel add nothing.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first >= 0)
            box |= QRect(first, y, last - first + 1, 1);
    }
    return box;
}

Glyph renderGlyph(QSizeF size, double openness, double scale)
{
    // The whole canvas, grown by the shadow's blur and offset.
    const QRectF area = QRectF(QPointF(), size).adjusted(-size.width(), -size.height(), size.width(), size.height());
    // Rounded outwards to whole pixels. A 100 by 60 canvas at scale 2 gives 600 by 360 pixels
    // starting at (-200, -120), hence the shift in the painter's transform.
    const QRect pixels = QTransform::fromScale(scale, scale).mapRect(area).toAlignedRect();
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setWorldTransform(QTransform::fromScale(scale, scale) * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
        // Must be drawAfresh: draw could come back to the cache that is being filled. The
        // enclosing scope ends the painter before the pixels are read.
        drawAfresh(p, size, openness);
    }
    const QRect used = opaqueBounds(image);
    // Back in canvas units, relative to the canvas's top-left corner. If in that 100 by 60 case
    // the used pixels start at (180, 100), the origin is (-10, -10).
    return {image.copy(used), QPointF(pixels.topLeft() + used.topLeft()) / scale};
}

// The returned reference lasts until a later call on this thread empties the map, so use it at
// once and don't keep it.
const Glyph &cachedGlyph(QSizeF size, int step, double scale)
{
    thread_local std::map<GlyphKey, Glyph> cache;
    const GlyphKey key{size.width(), size.height(), step, scale};
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;
    // At 516 entries, enough for four full sets of steps at one size and scale, the whole map is
    // emptied rather than single entries dropped.
    if (cache.size() >= 4 * (opennessSteps + 1))
        cache.clear();
    return cache.emplace(key, renderGlyph(size, double(step) / opennessSteps, scale)).first->second;
}

// The uniform scale of a transform that only scales, turns and moves; 0 for any other.
double similarityScale(const QTransform &t)
{
    if (t.type() > QTransform::TxRotate)
        return 0;
    const double scale = std::hypot(t.m11(), t.m12());
    const double other = std::hypot(t.m21(), t.m22());
    const double tolerance = 1e-9 * scale;
    // For a turn with even scaling m11 equals m22 and m12 is the negative of m21. A mirrored
    // transform such as m11 = 2, m22 = -2 fails this and gives 0; the negated comparison also
    // catches NaN.
    if (!(scale > 0) || !std::isfinite(scale) || std::abs(scale - other) > tolerance ||
        std::abs(t.m11() - t.m22()) > tolerance || std::abs(t.m12() + t.m21()) > tolerance)
        return 0;
    return scale;
}

} // namespace

double halfAngle(double openness)
{
    // Openness 0.5 gives 13 degrees; NaN or infinity counts as closed.
    return 3 + 20 * (std::isfinite(openness) ? openness : 0);
}

void drawAfresh(QPainter &painter, QSizeF size, double openness)
{
    if (!PainterKit::drawable(size))
        return;
    const double W = size.width();
    const QPointF pivot(0.45 * W, 0.5 * size.height());
    const double L = 0.52 * W;
    const double a = halfAngle(openness);
    // Extends 1.1 L each way from the pivot, beyond the tip at L and the handle's far edge at
    // about 0.9 L, leaving room for the blades to turn.
    const QRectF reach(pivot.x() - 1.1 * L, pivot.y() - 1.1 * L, 2.2 * L, 2.2 * L);
    const Layer::Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.35f), 1.5, QPointF(0.5, 1)};
    Layer::paint(painter, reach, 1, shadow, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        for (const double side : {1.0, -1.0}) {
            PainterKit::Saved saved(p);
            p.translate(pivot);
            // Opposite signs open the pair: the first blade's tip goes up while its handle goes
            // down, and the second mirrors it.
            p.rotate(-side * a);
            blade(p, L, side);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(grey(0.35));
        p.drawEllipse(pivot, 1.8, 1.8);
    });
}

void draw(QPainter &painter, QSizeF size, double openness)
{
    const double scale = similarityScale(painter.deviceTransform());
    const QPaintEngine *engine = painter.paintEngine();
    // The image is used only where one even scale describes the painter and the limits on scale
    // and size keep the image from growing huge. The negated range test also sends a NaN openness
    // to the direct drawing.
    if (!PainterKit::drawable(size) || !(scale > 0) || scale > 16 || !engine || engine->type() != QPaintEngine::Raster ||
        std::max(size.width(), size.height()) > 200 || !(openness >= 0 && openness <= 1)) {
        drawAfresh(painter, size, openness);
        return;
    }
    const double pixels = scale * oversample;
    // Openness snaps to the nearest step: 0.3 times 128 rounds to 38, drawn as 0.296875.
    const Glyph &glyph = cachedGlyph(size, int(std::lround(openness * opennessSteps)), pixels);
    if (glyph.image.isNull())
        return;
    PainterKit::Saved saved(painter);
    painter.translate(glyph.origin);
    // Undoes the rendering scale. At device scale 2 the image has 4 pixels per unit, so each one
    // covers half a device pixel.
    painter.scale(1 / pixels, 1 / pixels);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(), glyph.image);
}

} // namespace ScissorsPainter
