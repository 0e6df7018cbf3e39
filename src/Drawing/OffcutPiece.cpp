/*
 * Draws a picture's ground inside the offcut path as one layer, so the shadow follows the cut
 * shape and not the full frame.
 */
#include "Drawing/OffcutPiece.h"

#include "Drawing/CutGeometry.h"
#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"
#include "Drawing/PieceFill.h"

#include <QPainter>

namespace OffcutPiece {

void paint(QPainter &painter, const QImage *picture, const std::vector<Point> &points, QSizeF size)
{
    if (!PainterKit::drawable(size) || !CutPolygon::usable(points))
        return;
    const QRectF frame(QPointF(), size);
    const Layer::Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.18f), 2, QPointF(0, 1.5)};
    Layer::paint(painter, frame, 1, shadow, [&](QPainter &inner) {
        inner.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QPainterPath offcut = OffcutShape::path(points, frame);
        // A ground that comes as a brush fills the path directly; otherwise the path becomes a
        // clip, intersected with the one already set, and the ground is painted through it.
        if (const std::optional<QBrush> ground = PieceFill::brush(inner, picture, size)) {
            inner.fillPath(offcut, *ground);
            return;
        }
        inner.setClipPath(offcut, Qt::IntersectClip);
        PieceFill::paint(inner, picture, size);
    });
}

} // namespace OffcutPiece
