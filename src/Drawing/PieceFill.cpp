/*
 * Fills a piece's frame with its picture on paper, either painted directly or offered as a brush
 * for filling shapes. Both ways ask PieceGround for a rendering at the device pixels the frame
 * covers. When none is available, paint renders straight into the painter, while brush returns
 * nothing and leaves the choice to its caller. Only paint draws a placeholder for an absent or
 * null picture.
 */
#include "Drawing/PieceFill.h"

#include "Drawing/PainterKit.h"
#include "Drawing/PhotoPlaceholder.h"
#include "Drawing/PieceGround.h"
#include "Support/Theme.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace PieceFill {

namespace {

// The device pixels the frame covers, or an empty size when they are beyond counting.
QSize pixelsFor(const QPainter &painter, QSizeF size)
{
    const QSizeF scale = PainterKit::deviceScale(painter);
    const double w = std::ceil(size.width() * scale.width());
    const double h = std::ceil(size.height() * scale.height());
    // The negated test also rejects NaN, and the upper limit keeps both conversions to int in
    // range.
    if (!(w >= 1 && h >= 1 && w <= 65536 && h <= 65536))
        return {};
    return {int(w), int(h)};
}

void drawPlaceholder(QPainter &painter, QSizeF size)
{
    const QRectF frame(QPointF(), size);
    PainterKit::Saved saved(painter);
    painter.fillRect(frame, Color::magazinePaper.toQColor());
    // A fifth of the width, but at least 12: a frame 100 wide gets a glyph of 20, and one 40 wide
    // gets 12.
    const double glyph = std::max(12.0, 0.2 * size.width());
    const QPointF centre(size.width() / 2, size.height() / 2);
    painter.fillPath(PhotoPlaceholder::path(centre, glyph), QColor::fromRgbF(142 / 255.f, 142 / 255.f, 147 / 255.f, 0.5f));
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    // Multiplying keeps any opacity the caller has set. The grain comes last so that it covers
    // both the paper and the glyph.
    painter.setOpacity(painter.opacity() * 0.1);
    PainterKit::fillTiled(painter, frame, PainterKit::grainTile(), 1);
}

} // namespace

std::optional<QBrush> brush(const QPainter &painter, const QImage *picture, QSizeF size)
{
    if (!picture || picture->isNull() || !PainterKit::drawable(size))
        return std::nullopt;
    const QImage ground = PieceGround::at(*picture, size, pixelsFor(painter, size));
    if (ground.isNull())
        return std::nullopt;
    QBrush texture(ground);
    // A texture brush maps one image pixel to one unit, so the ground is scaled back to points:
    // 200 pixels over a width of 100 give a factor of 0.5.
    texture.setTransform(QTransform::fromScale(size.width() / ground.width(), size.height() / ground.height()));
    return texture;
}

void paint(QPainter &painter, const QImage *picture, QSizeF size)
{
    if (!PainterKit::drawable(size))
        return;
    PainterKit::Saved saved(painter);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (!picture || picture->isNull()) {
        drawPlaceholder(painter, size);
        return;
    }
    const QImage ground = PieceGround::at(*picture, size, pixelsFor(painter, size));
    // A null ground here means the frame covers too many pixels to keep, or a number that can't be
    // counted.
    if (!ground.isNull())
        painter.drawImage(QRectF(QPointF(), size), ground);
    else
        PieceGround::render(painter, *picture, size);
}

} // namespace PieceFill
