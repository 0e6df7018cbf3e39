#pragma once

#include "Model/Point.h"

#include <QSizeF>

#include <vector>

class QImage;
class QPainter;

// The paper left around a cut in its picture frame (0, 0, size): the piece's ground outside the
// polygon, with a soft shadow. Nothing is left of a polygon below three points.
namespace OffcutPiece {

void paint(QPainter &painter, const QImage *picture, const std::vector<Point> &points, QSizeF size);

} // namespace OffcutPiece
