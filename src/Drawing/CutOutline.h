#pragma once

#include "Drawing/Layer.h"
#include "Model/Point.h"

#include <QSizeF>

#include <vector>

class QPainter;

// What a cut piece draws along its outline, made from the outline alone and, when keep holds, kept for
// the same cut, frame, sheet scale and device transform (up to an eighth of a pixel): a piece painted
// again (its picture come in, selected, recaptioned) neither strokes nor blurs again. A piece that moves
// (turned or scaled at each frame) asks for nothing to be kept. Drawn under the painter's transform; any
// thread.
namespace CutOutline {

// The soft shadow the piece casts: its outline (the cut polygon in its frame, with the outer half of the
// white edge of that strength at sheet scale s) blurred, in the shadow's colour, at its offset. At half
// or a quarter of the device's resolution when the blur is wide enough to hide it.
void paintShadow(QPainter &painter, const std::vector<Point> &points, QSizeF frame, double s, double edge,
                 const Layer::Shadow &shadow, bool keep = true);

// The white edge straddling the cut, of width CutoutPiece::edgeWidth(s), put down at opacity.
void paintEdge(QPainter &painter, const std::vector<Point> &points, QSizeF frame, double s, double opacity,
               bool keep = true);

// Bytes of the shadows and edges kept.
qsizetype keptBytes();

} // namespace CutOutline
