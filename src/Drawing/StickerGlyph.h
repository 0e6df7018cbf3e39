#pragma once

#include "Drawing/Layer.h"
#include "Model/WishList.h"

#include <QColor>
#include <QGradientStops>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// One sticker kind drawn in a square box of a given side (points of the painter): its symbol filled
// with a top-to-bottom gradient of its colour, a white die-cut rim of width rimWidth(side) and one
// soft shadow under both. Centred on the box; nothing is clipped to it. The same inputs give the
// same pixels on any painter, so the sheet, the palette and the exported page match.
namespace StickerGlyph {

// The symbol name (SymbolBook) and the colour of a kind.
QString symbol(StickerKind kind);
QColor color(StickerKind kind);

// The symbol's font size as a fraction of the box side: 0.62 for "circle.fill", 0.74 otherwise.
double sizeFactor(const QString &symbol);
double fontSize(StickerKind kind, double side);

// Em size of the symbol outlines per point of font size: the icons' content (20/24 of the em)
// then stands as tall as the font size.
inline constexpr double emPerPoint = 1.2;

// The width of the white rim: max(side / 34, 0.8).
double rimWidth(double side);

// The soft shadow under symbol and rim together.
Layer::Shadow shadow(double side);

// Colour at 0.78 opacity at the symbol's top, full at its bottom.
QGradientStops gradientStops(StickerKind kind);

// The symbol's outline at its font size, centred on the origin (black weight).
QPainterPath outline(StickerKind kind, double side);

// Everything the glyph may touch (rim and shadow included), about a centre at the origin.
QRectF reach(StickerKind kind, double side);

// Draws the glyph of kind in the box of that side centred on centre. Nothing for a side that is
// not a positive finite number.
void paint(QPainter &painter, StickerKind kind, QPointF centre, double side);
inline void paint(QPainter &painter, StickerKind kind, const QRectF &box)
{
    paint(painter, kind, box.center(), std::min(box.width(), box.height()));
}

} // namespace StickerGlyph
