#include "Drawing/CutoutPiece.h"

#include "Drawing/CutGeometry.h"
#include "Drawing/CutOutline.h"
#include "Drawing/PainterKit.h"
#include "Drawing/PieceFill.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

namespace CutoutPiece {

namespace {

// The white edge: stroked opaque once and kept, then put down at its opacity (the same pixels as a
// translucent stroke, which Qt blends far more slowly); stroked translucent where the painter is no
// raster one.
void strokeEdge(QPainter &painter, const std::vector<Point> &points, QSizeF size, double s, double opacity,
                bool keep)
{
    if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster) {
        CutOutline::paintEdge(painter, points, size, s, opacity, keep);
        return;
    }
    painter.strokePath(CutoutShape::path(points, QRectF(QPointF(), size)),
                       PainterKit::pen(QColor::fromRgbF(1, 1, 1, float(opacity)), edgeWidth(s)));
}

} // namespace

double edgeWidth(double s)
{
    return std::max(0.8, 1.5 * s);
}

void paint(QPainter &painter, const QImage *picture, const std::vector<Point> &points, QSizeF size, double s,
           double edge, bool keep)
{
    if (!PainterKit::drawable(size))
        return;
    const QPainterPath cut = CutoutShape::path(points, QRectF(QPointF(), size));
    PainterKit::Saved saved(painter);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (const std::optional<QBrush> ground = PieceFill::brush(painter, picture, size)) {
        painter.fillPath(cut, *ground);
    } else {
        PainterKit::Saved clipped(painter);
        painter.setClipPath(cut, Qt::IntersectClip);
        PieceFill::paint(painter, picture, size);
    }
    const double strength = std::clamp(edge, 0.0, 1.0);
    if (strength > 0)
        strokeEdge(painter, points, size, s, 0.92 * strength, keep);
}

} // namespace CutoutPiece
