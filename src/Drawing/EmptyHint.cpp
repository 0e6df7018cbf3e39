/*
 * Lays out and paints the hint in two steps, so that one Layout can serve many paints. layout
 * measures both texts and the symbol and stacks them, centred, in a box that is fixed but for the
 * scale; paint then only reads those rectangles and adds the ink. Both build the symbol from the
 * same scale, which keeps the drawn glyph in step with the room reserved for it.
 */
#include "Drawing/EmptyHint.h"

#include "Drawing/PainterKit.h"
#include "Platform/SymbolBook.h"
#include "Support/Langue.h"

#include <QPainter>

#include <algorithm>

namespace EmptyHint {

namespace {

// Lengths at scale 1, multiplied by s where they are used; the tilt is in degrees,
// counter-clockwise when negative.
constexpr double radius = 18;
constexpr double lineWidth = 2;
constexpr double padding = 30;
constexpr double rowSpacing = 12;
constexpr double scissorsSize = 40;
constexpr double scissorsTilt = -25;

QPainterPath scissors(double s)
{
    return SymbolBook::shared().path(QStringLiteral("scissors"), scissorsSize * s, QFont::Light);
}

} // namespace

QString firstLineKey()
{
    return QStringLiteral("Glisse ici une image trouvée sur Internet");
}

QString secondLineKey()
{
    return QStringLiteral("… ou copie-la puis fais ⌘V.\nJe m'occupe du découpage !");
}

Layout layout(double s)
{
    Layout result;
    result.s = s;
    result.box = QRectF(110 * s, 270 * s, 440 * s, 420 * s);
    const QString first = Langue::texteEntier(firstLineKey());
    result.direction = PlainText::directionOf(first);
    const double column = result.box.width() - 2 * padding * s;
    result.first = PlainText::lay(first, {QStringLiteral("Noteworthy-Bold"), 22 * s, result.direction, true, column});
    result.second = PlainText::lay(Langue::texteEntier(secondLineKey()),
                                   {QStringLiteral("Noteworthy-Light"), 17 * s, result.direction, true, column});
    const QSizeF symbol = scissors(s).boundingRect().size();
    const double height =
        symbol.height() + result.first.size.height() + result.second.size.height() + 2 * rowSpacing * s;
    const double centreX = result.box.center().x();
    double y = result.box.center().y() - height / 2;
    // Each call moves y down, so the order of the calls is the order on the sheet. At s = 1,
    // heights of 40, 30 and 50 make 144 with the two gaps; around the box's centre at 480 the rows
    // start at 408, 460 and 502.
    auto row = [&](QSizeF size) {
        const QRectF rect(QPointF(centreX - size.width() / 2, y), size);
        y = rect.bottom() + rowSpacing * s;
        return rect;
    };
    result.scissorsRect = row(symbol);
    result.firstRect = row(result.first.size);
    result.secondRect = row(result.second.size);
    return result;
}

QPainterPath border(const Layout &layout)
{
    const double inset = lineWidth * layout.s / 2;
    return PainterKit::continuousRoundedRect(layout.box.adjusted(inset, inset, -inset, -inset),
                                             std::max(0.0, radius * layout.s - inset));
}

void paint(QPainter &painter, const Layout &layout, const QColor &ink)
{
    const double s = layout.s;
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor faint = ink;
    // The factor multiplies the ink's own alpha: ink at 0.5 gives a border at 0.11.
    faint.setAlphaF(ink.alphaF() * 0.22);
    painter.strokePath(border(layout), PainterKit::dashedPen(faint, lineWidth * s, {9 * s, 7 * s}));
    QColor front = ink;
    front.setAlphaF(ink.alphaF() * 0.55);
    PlainText::draw(painter, layout.first, layout.firstRect.topLeft(), front);
    PlainText::draw(painter, layout.second, layout.secondRect.topLeft(), front);
    const QPainterPath symbol = scissors(s);
    // Drawn last, since these transforms would also move the border and texts. The symbol's centre
    // goes to the origin, is turned there, then lands on the centre of its row.
    painter.translate(layout.scissorsRect.center());
    painter.rotate(scissorsTilt);
    painter.translate(-symbol.boundingRect().center());
    painter.fillPath(symbol, front);
}

} // namespace EmptyHint
