#pragma once

#include "Model/Point.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

// Measures of a cut polygon (points in the unit square of the picture frame, y down) in a frame
// of the given size: its bounding box and the point of its top edge where the tape is centred.
// Fewer than three points stand for the whole frame.
struct CutGeometry {
    QRectF bounds;
    QPointF tapeAnchor;

    CutGeometry(const std::vector<Point> &points, QSizeF size);
};

// The polygon scaled into a rectangle, closed; the rectangle itself below three points. Non-zero
// rule. Also the piece's hit area.
namespace CutoutShape {
QPainterPath path(const std::vector<Point> &points, const QRectF &rect);
} // namespace CutoutShape

// The rectangle and then the polygon, even-odd: the frame minus the piece.
namespace OffcutShape {
QPainterPath path(const std::vector<Point> &points, const QRectF &rect);
} // namespace OffcutShape
