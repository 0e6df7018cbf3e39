#pragma once

#include <QSizeF>

class QPainter;

// The red-handled scissors pointing right (+x), in the size of their own canvas; openness 0 is
// closed (blades 3° apart each side), 1 fully open (23°). The blade outline (0.6) and the screw
// (3.6 across) keep fixed sizes. One soft shadow under the whole glyph. Nothing for a size that is
// not drawable.
namespace ScissorsPainter {

void draw(QPainter &painter, QSizeF size, double openness);

// The half-opening angle in degrees.
double halfAngle(double openness);

} // namespace ScissorsPainter
