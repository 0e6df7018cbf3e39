#pragma once

#include "Model/WishList.h"

#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

#include <vector>

class QPainter;

// The printed look of a tape style over the whole rectangle (0, 0, size), gloss included, before
// the strip is cut to its torn outline. Stripes and dots follow the height; specks (1.2) and
// fibres (2…6 long, 0.5 wide) keep fixed sizes. A size that is not drawable draws nothing.
namespace TapePainter {

void paint(QPainter &painter, TapeStyle style, QSizeF size);

// The patterns' shapes, each one non-zero path. Stripes are drawn as thick centre lines and dots
// stamped (they never overlap), which covers the same pixels much faster; specks, which overlap, are
// filled as one path.
QPainterPath candyStripes(QSizeF size);
QPainterPath greenDots(QSizeF size);
// Top-left corners of the 1.2 × 1.2 specks, in drawing order (seed 99).
std::vector<QPointF> goldSpecks(QSizeF size);
struct Fibre {
    QPointF from;
    QPointF to;
};
// In drawing order (seed 17).
std::vector<Fibre> kraftFibres(QSizeF size);

// A pattern ends after this many marks whatever the size.
inline constexpr int maxMarks = 100000;

} // namespace TapePainter
