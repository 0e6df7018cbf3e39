/*
 * Measures a gift's caption and draws it from that measurement. layout stacks the title and the
 * ringed price down one column and records their blocks and rectangles; paint takes positions and
 * scale from the result and measures nothing again. Both use coordinates from the caption's
 * top-left corner, which the caller translates to.
 */
#include "Drawing/ItemLabel.h"

#include "Drawing/PainterKit.h"
#include "Model/Sheet.h"

#include <QPainter>

#include <algorithm>

namespace ItemLabel {

namespace {

const QString handwriting = QStringLiteral("BradleyHandITCTT-Bold");

} // namespace

Layout layout(const QString &title, const QString &price, double s, double width)
{
    Layout result;
    result.s = s;
    double y = 0;
    if (!title.isEmpty()) {
        PlainText::Style style{handwriting, titleSize * s, PlainText::directionOf(title), true, width, 2};
        result.title = PlainText::lay(title, style);
        // Centred by the block's measured width: a title 60 wide in a column of 100 starts at 20.
        result.titleRect = QRectF(QPointF((width - result.title->size.width()) / 2, 0), result.title->size);
        y = result.titleRect.bottom();
    }
    if (!price.isEmpty()) {
        // One line, never wrapped; what runs past two pages' width (off the page round any gift) is left out.
        PlainText::Style style{handwriting, priceSize * s, PlainText::directionOf(price), true,
                               2 * Sheet::width * s, 1};
        result.price = PlainText::lay(price, style);
        // The margins are 7 s on either side and s above and below; paint moves the text in by the
        // same amounts, so the two must change together.
        const QSizeF box = result.price->size + QSizeF(14 * s, 2 * s);
        // The gap of s is added below a title; a price alone starts at the top.
        result.priceBox = QRectF(QPointF((width - box.width()) / 2, result.title ? y + s : y), box);
        y = result.priceBox.bottom();
    }
    result.size = QSizeF(width, y);
    return result;
}

double ringWidth(double s)
{
    // The floor takes over below a scale of about 0.64, so that the ring stays visible on a small
    // sheet: s = 0.5 would give 0.55 and gets 0.7.
    return std::max(0.7, 1.1 * s);
}

void paint(QPainter &painter, const Layout &layout, const QColor &ink)
{
    if (!layout.title && !layout.price)
        return;
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(QPointF(), layout.size).center();
    painter.translate(centre);
    painter.rotate(tilt);
    painter.translate(-centre);
    if (layout.title)
        PlainText::draw(painter, *layout.title, layout.titleRect.topLeft(), ink);
    if (!layout.price)
        return;
    {
        // This scope ends the ring's extra tilt before the price is written: the ring stands at -6
        // degrees in all, the text at -2.
        PainterKit::Saved ring(painter);
        const QPointF middle = layout.priceBox.center();
        painter.translate(middle);
        painter.rotate(ringTilt);
        painter.translate(-middle);
        QColor stroke = ink;
        // Multiplied rather than set, so an ink that is already translucent keeps its share.
        stroke.setAlphaF(stroke.alphaF() * ringOpacity);
        painter.setPen(PainterKit::pen(stroke, ringWidth(layout.s)));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(layout.priceBox);
    }
    const double s = layout.s;
    PlainText::draw(painter, *layout.price, layout.priceBox.topLeft() + QPointF(7 * s, s), ink);
}

} // namespace ItemLabel
