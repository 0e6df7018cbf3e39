#pragma once

#include "Drawing/PlainText.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// A gift's handwritten caption: its title on at most two lines and, below, its price on one line (at
// most two pages wide) circled with a pen stroke, the whole slightly askew. Always plain text.
namespace ItemLabel {

constexpr double titleSize = 15.5; // before the sheet scale
constexpr double priceSize = 13.5;
constexpr double tilt = -2;        // degrees, the whole caption
constexpr double ringTilt = -4;    // degrees, the price's ring
constexpr double ringOpacity = 0.65;

struct Layout {
    QSizeF size;                          // the width given, the content's height
    std::optional<PlainText::Block> title; // none for an empty title
    QRectF titleRect;
    std::optional<PlainText::Block> price; // none for an empty price
    QRectF priceBox;                       // the price with its margins: the ring fills it
    double s = 1;
};

// The caption at sheet scale s in a column width wide, from its top-left corner. Only the empty
// string is left out: blanks are text.
Layout layout(const QString &title, const QString &price, double s, double width);

// The ring's line width at sheet scale s.
double ringWidth(double s);

// Draws the caption in (0, 0, layout.size), turned about its centre.
void paint(QPainter &painter, const Layout &layout, const QColor &ink);

} // namespace ItemLabel
