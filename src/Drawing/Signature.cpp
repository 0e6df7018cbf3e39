/*
 * Lays out a line of text with a heart to its right, then paints the two tilted as one. The layout
 * measures both and fixes the right edge, so longer text grows to the left. Painting uses the
 * stored rectangles and scale and builds the heart again at the same size.
 */
#include "Drawing/Signature.h"

#include "Drawing/PainterKit.h"
#include "Platform/SymbolBook.h"
#include "Support/Theme.h"

#include <QPainter>

#include <algorithm>

namespace Signature {

namespace {

constexpr double textSize = 21;
constexpr double heartSize = 14;
constexpr double gap = 6;
constexpr double right = 562; // the frame: 300 wide, shifted by 262
constexpr double top = 788;
constexpr double tilt = -4;
constexpr double heartTilt = 12;

QPainterPath heart(double s)
{
    return SymbolBook::shared().path(QStringLiteral("heart.fill"), heartSize * s);
}

} // namespace

Layout layout(const QString &signature, double s)
{
    Layout result;
    result.s = s;
    // Leaves the text unset and the rectangle null; paint relies on that null rectangle before it
    // dereferences the text.
    if (signature.isEmpty())
        return result;
    result.text = PlainText::lay(signature, {QStringLiteral("Noteworthy-Bold"), textSize * s,
                                             PlainText::directionOf(signature)});
    const QSizeF text = result.text->size;
    const QSizeF symbol = heart(s).boundingRect().size();
    const QSizeF stack(text.width() + gap * s + symbol.width(), std::max(text.height(), symbol.height()));
    // At s = 1, text 80 by 28 and a heart 16 by 14 make a stack 102 wide from 460 to 562. The
    // heart is centred in the height, at y = 795.
    result.rect = QRectF(QPointF(right * s - stack.width(), top * s), stack);
    result.textRect = QRectF(QPointF(result.rect.left(), result.rect.center().y() - text.height() / 2), text);
    result.heartRect = QRectF(QPointF(result.rect.right() - symbol.width(), result.rect.center().y() - symbol.height() / 2),
                              symbol);
    return result;
}

void paint(QPainter &painter, const Layout &layout, const QColor &ink)
{
    if (layout.rect.isNull())
        return;
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = layout.rect.center();
    painter.translate(centre);
    painter.rotate(tilt);
    painter.translate(-centre);
    PlainText::draw(painter, *layout.text, layout.textRect.topLeft(), ink);
    const QPainterPath symbol = heart(layout.s);
    painter.translate(layout.heartRect.center());
    painter.rotate(heartTilt);
    // Points pass through these steps in reverse: the heart is centred on the origin, turned, then
    // moved into place, so it turns about its own centre. With the outer tilt it ends up 8 degrees
    // clockwise.
    painter.translate(-symbol.boundingRect().center());
    painter.fillPath(symbol, Color::festiveRed.toQColor());
}

} // namespace Signature
