#pragma once

#include "Drawing/PlainText.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The hint on a sheet without gifts or stickers: a dashed rounded box with scissors and two lines
// telling how to bring a picture, in the paper's ink.
namespace EmptyHint {

// The two lines' keys; they are shown through the string table.
QString firstLineKey();
QString secondLineKey();

struct Layout {
    double s = 1;
    QRectF box; // 440 s × 420 s at (110 s, 270 s)
    Qt::LayoutDirection direction = Qt::LeftToRight; // of the shown first line
    QRectF scissorsRect;
    PlainText::Block first;
    QRectF firstRect;
    PlainText::Block second;
    QRectF secondRect;
};

Layout layout(double s);

// The dashed border: a continuous rounded rectangle inset by half the line width.
QPainterPath border(const Layout &layout);

void paint(QPainter &painter, const Layout &layout, const QColor &ink);

} // namespace EmptyHint
