#pragma once

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include <vector>

class QPaintDevice;

// Small tools every painter shares. Lengths are logical points of the painter; nothing here reads
// a widget, a palette or a clock.
namespace PainterKit {

// Saves the painter's state and restores it when it goes out of scope.
class Saved {
public:
    explicit Saved(QPainter &painter) : painter_(painter) { painter_.save(); }
    ~Saved() { painter_.restore(); }
    Saved(const Saved &) = delete;
    Saved &operator=(const Saved &) = delete;

private:
    QPainter &painter_;
};

// A solid pen with butt caps and miter joins (limit 10), never cosmetic: the device scale still
// multiplies its width.
QPen pen(const QBrush &brush, double width, Qt::PenCapStyle cap = Qt::FlatCap,
         Qt::PenJoinStyle join = Qt::MiterJoin, double miterLimit = 10);

// A dashed pen from lengths in points; Qt wants dashes and phase in units of the pen width.
// No pen at all for a width that is not positive.
QPen dashedPen(const QBrush &brush, double width, const std::vector<double> &dashes, double phase = 0,
               Qt::PenCapStyle cap = Qt::FlatCap, Qt::PenJoinStyle join = Qt::MiterJoin);

// The path with the non-zero (winding) or even-odd rule. Qt's own default is even-odd.
QPainterPath nonZero(QPainterPath path);
QPainterPath evenOdd(QPainterPath path);

// The font at a size in logical pixels on this device, fractions kept, without hinting.
QFont pixelFont(QFont font, double pixels, const QPaintDevice &device);

// A rounded rectangle whose corners ease into the sides (continuous curvature), radius clamped
// to what the rectangle can hold.
QPainterPath continuousRoundedRect(const QRectF &rect, double radius);

// The shared grain as premultiplied ARGB, ready for texture fills.
const QImage &grainTile();

// Fills rect with a tile repeated from the logical origin, one tile pixel per `scale` points, in
// the painter's current blend mode and opacity. On a raster device the tile is first brought to
// whole device pixels, so the fill runs untransformed (several times faster).
void fillTiled(QPainter &painter, const QRectF &rect, const QImage &tile, double scale);

// Fills many rectangles that do not overlap in one call, through Qt's fast rectangle path; an
// antialiased path with long edges costs far more in Qt's rasterizer.
void fillRects(QPainter &painter, const std::vector<QRectF> &rects, const QColor &colour);

// Fills rectangles that share one top and one bottom (vertical rules) and do not overlap. On a
// raster device their exact column coverage becomes a one-pixel-high texture filled once; Qt would
// otherwise blend thousands of one-pixel spans.
void fillColumns(QPainter &painter, const std::vector<QRectF> &columns, const QColor &colour);

// Scales of the painter's full transform to device pixels along its own x and y axes.
QSizeF deviceScale(const QPainter &painter);

// A width and a height both finite and positive: anything else is not drawn.
bool drawable(const QSizeF &size);

} // namespace PainterKit
