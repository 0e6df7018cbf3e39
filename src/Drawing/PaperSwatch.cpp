/*
 * Draws a selectable paper sample with its name below. paint measures the stack with stackSize,
 * centres the tile in it through paintTile and then writes the caption. paintTile sets up the
 * scale and shadow and hands the paper and its border to a layer as one drawing. Nothing is kept
 * between calls, and selection changes only the border, since the scale comes separately from the
 * caller.
 */
#include "Drawing/PaperSwatch.h"

#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"
#include "Drawing/PaperLook.h"
#include "Drawing/PaperPainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace PaperSwatch {

namespace {

void paintBorderedTile(QPainter &painter, PaperStyle style, bool selected)
{
    const QRectF tile(QPointF(), tileSize);
    {
        // The clip lasts only for this scope, so the border below is stroked without it.
        PainterKit::Saved clipped(painter);
        painter.setClipPath(PainterKit::continuousRoundedRect(tile, cornerRadius), Qt::IntersectClip);
        PaperPainter::paint(painter, style, tileSize, 0);
    }
    // Stroked inside the tile's border.
    const double width = selected ? 2.5 : 0.5;
    const QColor colour = selected ? Color::festiveRed.toQColor() : QColor::fromRgbF(0, 0, 0, 0.15f);
    // A pen straddles its path, so insetting by half its width puts the outer edge on the tile's
    // edge. The radius shrinks by the same amount to keep the corners concentric: a selected
    // border of 2.5 is inset by 1.25 with radius 1.75.
    const double half = width / 2;
    painter.strokePath(PainterKit::continuousRoundedRect(tile.adjusted(half, half, -half, -half), cornerRadius - half),
                       PainterKit::pen(colour, width));
}

} // namespace

void paintTile(QPainter &painter, PaperStyle style, bool selected, double scale)
{
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(tileSize.width() / 2, tileSize.height() / 2);
    // Painter transforms apply to points in reverse order: the centre moves to the origin, the
    // scale acts, and the centre moves back, so (25, 33) stays put.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    const Layer::Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.2f), 2, QPointF(0, 1)};
    Layer::paint(painter, QRectF(QPointF(), tileSize), 1, shadow,
                 [&](QPainter &inner) { paintBorderedTile(inner, style, selected); });
}

QSizeF stackSize(PaperStyle style, const QFont &captionFont, const QPaintDevice &device)
{
    const QFontMetricsF metrics(captionFont, &device);
    const double captionWidth = metrics.horizontalAdvance(PaperLook::label(style));
    // The scale is left out, so the layout stays still while a tile grows; at 1.06 the tile
    // reaches 1.5 beyond its sides.
    return {std::max(tileSize.width(), captionWidth), tileSize.height() + spacing + metrics.height()};
}

void paint(QPainter &painter, PaperStyle style, bool selected, double scale, const QFont &captionFont,
           const QColor &captionColor)
{
    const QPaintDevice *device = painter.device();
    // Without a device there is nothing to measure the font against.
    if (!device)
        return;
    const QSizeF stack = stackSize(style, captionFont, *device);
    {
        PainterKit::Saved saved(painter);
        // A caption wider than the tile widens the stack: at 70 wide, the tile moves right by 10.
        painter.translate((stack.width() - tileSize.width()) / 2, 0);
        paintTile(painter, style, selected, scale);
    }
    PainterKit::Saved saved(painter);
    painter.setFont(captionFont);
    painter.setPen(captionColor);
    const QRectF caption(0, tileSize.height() + spacing, stack.width(), stack.height() - tileSize.height() - spacing);
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, PaperLook::label(style));
}

} // namespace PaperSwatch
