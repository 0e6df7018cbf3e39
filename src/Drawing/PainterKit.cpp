/*
 * Builds pens, fonts and paths, and fills areas with tiles, columns or rectangles at low cost. The
 * tile and column fills first check that the painter is on a raster device with a plain positive
 * scale; there they prepare a texture in device pixels and undo the scale in the brush's
 * transform. When the conditions fail, tiles fall back to a scaled brush and columns to fillRects,
 * so callers need not know the device.
 */
#include "Drawing/PainterKit.h"

#include "Support/Theme.h"

#include <QPaintDevice>
#include <QPaintEngine>

#include <algorithm>
#include <cstddef>
#include <cmath>

namespace PainterKit {

QPen pen(const QBrush &brush, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join, double miterLimit)
{
    QPen result(brush, width, Qt::SolidLine, cap, join);
    result.setMiterLimit(miterLimit);
    result.setCosmetic(false);
    return result;
}

QPen dashedPen(const QBrush &brush, double width, const std::vector<double> &dashes, double phase,
               Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    if (!(width > 0) || !std::isfinite(width))
        return QPen(Qt::NoPen);
    QPen result = pen(brush, width, cap, join);
    if (dashes.empty())
        return result;
    QList<qreal> pattern;
    // With width 2, a single dash of 6 becomes 3, doubled below to 3, 3; a phase of 3 becomes 1.5.
    for (double d : dashes)
        pattern.append(d / width);
    // Qt needs an even count of entries; the lengths repeat as they would on their own.
    if (pattern.size() % 2 != 0)
        pattern.append(pattern);
    result.setDashPattern(pattern);
    result.setDashOffset(phase / width);
    return result;
}

QPainterPath nonZero(QPainterPath path)
{
    path.setFillRule(Qt::WindingFill);
    return path;
}

QPainterPath evenOdd(QPainterPath path)
{
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

// The point size is worked back from the device's dpi: 16 pixels at 96 dpi are 12 points. A device
// reporting no dpi counts as 72, where points equal pixels.
QFont pixelFont(QFont font, double pixels, const QPaintDevice &device)
{
    const int dpi = device.logicalDpiY();
    font.setPointSizeF(pixels * 72.0 / (dpi > 0 ? dpi : 72));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {

// One cubic piece of a continuous corner, in units of the radius: its end point, then its two
// control points, as distances along the first side and along the second side from the corner.
struct CornerCurve {
    double a1x, a1y, c1x, c1y, c2x, c2y;
};

// Control points per unit radius: three cubic pieces whose curvature rises from the side into the
// arc and falls again.
constexpr double reach = 1.52866483;
// The table is symmetric: the last piece is the first one mirrored and reversed, and the middle
// one mirrors itself. Changing one number alone would make the corner lopsided or break its smooth
// joins.
constexpr CornerCurve pieces[3] = {
    {0.63149399, 0.07491100, 1.08849296, 0.0, 0.86840694, 0.0},
    {0.07491100, 0.63149399, 0.37282383, 0.16905956, 0.16905956, 0.37282383},
    {0.0, reach, 0.0, 0.86840694, 0.0, 1.08849296},
};

// Adds the corner at c; ex and ey are unit vectors from the corner along the two sides, in the
// order the outline visits them.
void addCorner(QPainterPath &path, QPointF c, QPointF ex, QPointF ey, double r)
{
    // The curve's start is not stored: the path must already stand at reach * r along the first
    // side.
    auto at = [&](double along, double across) { return c + ex * (along * r) + ey * (across * r); };
    for (const CornerCurve &k : pieces)
        path.cubicTo(at(k.c1x, k.c1y), at(k.c2x, k.c2y), at(k.a1x, k.a1y));
}

} // namespace

QPainterPath continuousRoundedRect(const QRectF &rect, double radius)
{
    QPainterPath path;
    // Negative widths or heights are flipped first, as they would give a negative limit, below the
    // lower bound of the clamp.
    const QRectF r = rect.normalized();
    // Each corner uses reach * rad of both its sides, so two corners must fit in the shorter one:
    // a 100 by 40 rectangle allows 20 / 1.5287, about 13.08.
    const double limit = std::min(r.width(), r.height()) / 2 / reach;
    const double rad = std::clamp(radius, 0.0, limit);
    // Also catches a NaN radius, which passes through the clamp and ends as a plain rectangle.
    if (!(rad > 0)) {
        path.addRect(r);
        return path;
    }
    const double e = reach * rad;
    path.moveTo(r.left() + e, r.top());
    path.lineTo(r.right() - e, r.top());
    addCorner(path, r.topRight(), {-1, 0}, {0, 1}, rad);
    path.lineTo(r.right(), r.bottom() - e);
    addCorner(path, r.bottomRight(), {0, -1}, {-1, 0}, rad);
    path.lineTo(r.left() + e, r.bottom());
    addCorner(path, r.bottomLeft(), {1, 0}, {0, -1}, rad);
    path.lineTo(r.left(), r.top() + e);
    addCorner(path, r.topLeft(), {0, 1}, {1, 0}, rad);
    path.closeSubpath();
    return path;
}

// Converted once, on first use; the reference stays valid until the program's static objects are
// destroyed.
const QImage &grainTile()
{
    static const QImage tile = NoiseTexture::image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return tile;
}

namespace {

// Rotated, sheared and mirrored painters are refused, because the callers divide by m11 and m22
// and lay textures along the device's rows and columns.
bool rasterWithScale(const QPainter &painter)
{
    const QTransform device = painter.deviceTransform();
    return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
           device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0;
}

// Coverage of the device columns [first, first + count) by [a, b), added up.
void addCoverage(std::vector<double> &coverage, long long first, double a, double b)
{
    // An interval from 2.25 to 4.5 adds 0.75 to column 2, 1 to column 3 and 0.5 to column 4. Parts
    // outside the row are dropped.
    for (long long c = static_cast<long long>(std::floor(a)); c < b; ++c) {
        const double overlap = std::min(b, double(c + 1)) - std::max(a, double(c));
        const long long i = c - first;
        if (overlap > 0 && i >= 0 && i < static_cast<long long>(coverage.size()))
            coverage[std::size_t(i)] += overlap;
    }
}

// The colour over the device columns [first, first + count), at the columns' coverage of each.
QImage coverageRow(const std::vector<QRectF> &columns, const QTransform &device, long long first, int count,
                   const QColor &colour)
{
    std::vector<double> coverage(std::size_t(count), 0.0);
    for (const QRectF &r : columns)
        addCoverage(coverage, first, device.map(r.topLeft()).x(), device.map(r.topRight()).x());
    QImage row(count, 1, QImage::Format_ARGB32_Premultiplied);
    auto *pixels = reinterpret_cast<QRgb *>(row.scanLine(0));
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        QColor c = colour;
        // The sum is capped at 1, so columns sharing a pixel cannot exceed the colour's own alpha.
        // An alpha of 0.5 at half coverage gives 0.25.
        c.setAlphaF(float(colour.alphaF() * std::min(1.0, coverage[i])));
        pixels[i] = qPremultiply(c.rgba());
    }
    return row;
}

} // namespace

void fillTiled(QPainter &painter, const QRectF &rect, const QImage &tile, double scale)
{
    if (!(scale > 0) || !std::isfinite(scale) || tile.isNull())
        return;
    const QTransform device = painter.deviceTransform();
    // The tile's side in device pixels: 100 pixels at scale 0.557 on a device scale of 2 make
    // 111.4, rounded to 111. The repeat therefore differs slightly from the exact scale.
    const double side = tile.width() * scale * device.m11();
    // The range keeps the resized tile from vanishing or growing huge. One side length serves both
    // directions, hence the equal scales and the square result.
    if (rasterWithScale(painter) && device.m11() == device.m22() && side >= 1 && side <= 4096) {
        const int pixels = int(std::lround(side));
        QBrush brush(pixels == tile.width() ? tile : tile.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        // Cancels the painter's scale, so one tile pixel covers one device pixel.
        brush.setTransform(QTransform::fromScale(1 / device.m11(), 1 / device.m22()));
        painter.fillRect(rect, brush);
        return;
    }
    QBrush brush(tile);
    brush.setTransform(QTransform::fromScale(scale, scale));
    painter.fillRect(rect, brush);
}

void fillColumns(QPainter &painter, const std::vector<QRectF> &columns, const QColor &colour)
{
    if (columns.empty())
        return;
    const double top = columns.front().top();
    const double bottom = columns.front().bottom();
    // The texture is one pixel high and repeats downwards, so it cannot express differing tops or
    // bottoms.
    const bool shared = std::all_of(columns.begin(), columns.end(),
                                    [&](const QRectF &r) { return r.top() == top && r.bottom() == bottom; });
    if (!rasterWithScale(painter) || !shared || !(bottom > top)) {
        fillRects(painter, columns, colour);
        return;
    }
    const QTransform device = painter.deviceTransform();
    double left = columns.front().left();
    double right = columns.front().right();
    for (const QRectF &r : columns) {
        left = std::min(left, r.left());
        right = std::max(right, r.right());
    }
    // Rounded outwards, so partly covered columns at both ends get a texture pixel.
    const double first = std::floor(device.map(QPointF(left, 0)).x());
    const double last = std::ceil(device.map(QPointF(right, 0)).x());
    // Empty, NaN and very wide extents go to fillRects; this check has to precede the conversions
    // to integers.
    if (!(last > first) || last - first > 65536) {
        fillRects(painter, columns, colour);
        return;
    }
    const QImage row = coverageRow(columns, device, static_cast<long long>(first), int(last - first), colour);
    // Texture pixel i lands on device column first + i.
    const double logicalLeft = (first - device.dx()) / device.m11();
    const double logicalRight = (last - device.dx()) / device.m11();
    QTransform placement;
    // Qt applies the later call first: pixel i is scaled to i / m11, then moved by logicalLeft,
    // and the painter's transform brings it to first + i.
    placement.translate(logicalLeft, 0);
    placement.scale(1 / device.m11(), 1 / device.m22());
    QBrush brush(row);
    brush.setTransform(placement);
    // The sides lie on device column edges, so partial coverage across comes from the texture
    // alone and is not applied twice.
    painter.fillRect(QRectF(logicalLeft, top, logicalRight - logicalLeft, bottom - top), brush);
}

void fillRects(QPainter &painter, const std::vector<QRectF> &rects, const QColor &colour)
{
    if (rects.empty())
        return;
    Saved saved(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRects(rects.data(), int(rects.size()));
}

// Lengths of the transformed unit vectors, so rotation does not distort them: a quarter turn at
// scale 2 has m11 = 0 and m12 = 2, and still gives 2.
QSizeF deviceScale(const QPainter &painter)
{
    const QTransform t = painter.deviceTransform();
    return {std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22())};
}

bool drawable(const QSizeF &size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

} // namespace PainterKit
