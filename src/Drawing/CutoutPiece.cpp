#include "Drawing/CutoutPiece.h"

#include "Drawing/CutGeometry.h"
#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"
#include "Drawing/PieceFill.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

namespace CutoutPiece {

namespace {

// The white edge: stroked opaque into a layer, then put down at its opacity. The same pixels as
// a translucent stroke, which Qt blends far more slowly.
void strokeEdge(QPainter &painter, const QPainterPath &cut, double width, double opacity)
{
    const QPen pen = PainterKit::pen(Qt::white, width);
    const double reach = width * 10 / 2; // miter joins reach at most limit × half the width
    const QRectF bounds = cut.boundingRect().adjusted(-reach, -reach, reach, reach);
    if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster) {
        Layer::paint(painter, bounds, opacity, std::nullopt, [&](QPainter &inner) {
            inner.setRenderHint(QPainter::Antialiasing);
            inner.strokePath(cut, pen);
        });
        return;
    }
    QPen faded = pen;
    faded.setColor(QColor::fromRgbF(1, 1, 1, float(opacity)));
    painter.strokePath(cut, faded);
}

} // namespace

double edgeWidth(double s)
{
    return std::max(0.8, 1.5 * s);
}

void paint(QPainter &painter, const QImage *picture, const std::vector<Point> &points, QSizeF size, double s,
           double edge)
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
        strokeEdge(painter, cut, edgeWidth(s), 0.92 * strength);
}

} // namespace CutoutPiece
