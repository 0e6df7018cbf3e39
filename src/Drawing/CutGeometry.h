#pragma once

#include "Model/Point.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

// Whether points make a cut polygon: three or more, all finite. Lists come from other machines; any
// other list stands for the whole frame, and no count may be derived from it.
namespace CutPolygon {
bool usable(const std::vector<Point> &points);
} // namespace CutPolygon

// Measures of a cut polygon (points in the unit square of the picture frame, y down) in a frame
// of the given size: its bounding box and the point of its top edge where the tape is centred.
// A list that is not usable stands for the whole frame.
struct CutGeometry {
    QRectF bounds;
    QPointF tapeAnchor;

    CutGeometry(const std::vector<Point> &points, QSizeF size);
};

// The polygon scaled into a rectangle, closed; the rectangle itself for a list that is not usable. Non-zero
// rule. Also the piece's hit area.
namespace CutoutShape {
QPainterPath path(const std::vector<Point> &points, const QRectF &rect);
} // namespace CutoutShape

// The rectangle and then the polygon, even-odd: the frame minus the piece.
namespace OffcutShape {
QPainterPath path(const std::vector<Point> &points, const QRectF &rect);
} // namespace OffcutShape
