#pragma once

#include "Drawing/Layer.h"

#include <QColor>
#include <QMarginsF>
#include <QRectF>

class QPainter;

// The folded corner's flap: the back of the paper turned over the cut corner, lit towards its fold,
// outlined by a hairline and lifted by a shadow cast up and to the left.
namespace FoldFlapPainter {

// The shadow at rest and while the pointer is over the corner; hover runs from 0 to 1 between them.
Layer::Shadow shadow(double hover);

// Paints the flap in square over its shadow; back is the paper's back colour.
void paint(QPainter &painter, const QRectF &square, const QColor &back, const Layer::Shadow &shadow);

// How far the largest shadow reaches beyond the square, in points.
QMarginsF shadowReach();

} // namespace FoldFlapPainter
