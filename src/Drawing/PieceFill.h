#pragma once

#include <QBrush>
#include <QSizeF>

#include <optional>

class QImage;
class QPainter;

// The ground of a cut piece in (0, 0, size): magazine paper, the picture stretched over it (or the
// picture glyph while there is none), and an overlay grain in tiles of 128 points.
namespace PieceFill {

void paint(QPainter &painter, const QImage *picture, QSizeF size);

// The same ground as a brush over (0, 0, size), from the kept rendering; none without a picture or
// when none is kept. Filling a shape with it equals painting the fill clipped to that shape, at
// less cost.
std::optional<QBrush> brush(const QPainter &painter, const QImage *picture, QSizeF size);

} // namespace PieceFill
