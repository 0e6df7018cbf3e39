#pragma once

#include <QSizeF>

class QPainter;

// The red-handled scissors pointing right (+x), in the size of their own canvas; openness 0 is
// closed (blades 3° apart each side), 1 fully open (23°). The blade outline (0.6) and the screw
// (3.6 across) keep fixed sizes. One soft shadow under the whole glyph. Nothing for a size that is
// not drawable.
namespace ScissorsPainter {

// On a raster painter without shear, the finished glyph with its shadow is kept per 1/128 step of
// openness and device scale (a bounded cache, per thread) and put down turned; elsewhere, and in
// drawAfresh, it is drawn from scratch at the exact openness.
void draw(QPainter &painter, QSizeF size, double openness);
void drawAfresh(QPainter &painter, QSizeF size, double openness);

// The openness steps the cache keeps.
inline constexpr int opennessSteps = 128;

// The half-opening angle in degrees.
double halfAngle(double openness);

} // namespace ScissorsPainter
