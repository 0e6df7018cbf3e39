#pragma once

#include <QPainterPath>
#include <QPen>
#include <QSizeF>

class QPainter;

// What the sheet shows while a drag hovers over it, at sheet scale s: a red dashed border whose
// dashes march round the sheet, and a white capsule in the middle reading "Lâche, je découpe !" with
// the scissors. Only the border changes with time; hosts redraw the label only when s changes.
namespace DropHighlight {

// fmod(24 · t, 20), t in seconds since the reference date; 0 for a time that is not finite.
double phase(double t);

// The border's centre line in a frame of `size`: inset 12·s plus half the pen so that the stroke
// lies inside a rounded rectangle of radius 16·s.
QPainterPath border(QSizeF size, double s);

// Festive red at 0.8, 3·s wide, round caps, dashes 12·s on and 8·s off at dash phase −s·phase.
QPen borderPen(double s, double phase);

void paintBorder(QPainter &painter, QSizeF size, double s, double t);

// The capsule's rectangle, centred in the frame.
QRectF labelRect(QSizeF size, double s);
void paintLabel(QPainter &painter, QSizeF size, double s);

} // namespace DropHighlight
