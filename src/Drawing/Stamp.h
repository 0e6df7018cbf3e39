#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

#include <vector>

class QPainter;

// One small shape filled at many places, as if all were one non-zero path. Qt's antialiased
// rasterizer slows down sharply with the number of shapes in one fill, so on a raster device each
// place gets a copy of the shape rendered once per quarter-pixel offset (16 at most); elsewhere
// (PDF, a rotated painter) the places are filled as one path. The copies must not overlap.
namespace Stamp {

// shape is given around its own origin; each place moves that origin.
void fill(QPainter &painter, const QPainterPath &shape, const QColor &colour, const std::vector<QPointF> &places);

} // namespace Stamp
