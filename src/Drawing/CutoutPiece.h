#pragma once

#include "Model/Point.h"

#include <QSizeF>

#include <vector>

class QImage;
class QPainter;

// The cut piece in its picture frame (0, 0, size): the piece's ground inside the polygon and a
// white edge straddling the cut, of strength edge (0 hides it), kept for a later paint unless told
// (CutOutline). No shadow of its own; its hit area is CutoutShape::path.
namespace CutoutPiece {

void paint(QPainter &painter, const QImage *picture, const std::vector<Point> &points, QSizeF size, double s,
           double edge, bool keep = true);

// The edge's width at sheet scale s.
double edgeWidth(double s);

} // namespace CutoutPiece
