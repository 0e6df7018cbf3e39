/*
 * Lays out the title with a greeting and message below it, then paints the result. The layout
 * works from top to bottom, with each row starting where the previous one ended, and it keeps the
 * laid-out texts and the scale so that painting measures nothing again. An empty greeting or
 * message takes no row and stays unset, which painting checks before it draws.
 */
#include "Drawing/SheetHeader.h"

#include "Drawing/PainterKit.h"
#include "Support/TextRules.h"

#include <QPainter>

#include <algorithm>

namespace SheetHeader {

namespace {

constexpr double width = 600;
constexpr double paddingTop = 26;
constexpr double rowSpacing = 12;
constexpr double titleWidth = 530;
constexpr double columnLeft = 96;
constexpr double columnRight = 556;
constexpr double blockSpacing = 3;
constexpr int messageLines = 3;

// A row of the block, on the column's right edge when the block runs right to left.
QRectF placed(const PlainText::Block &text, double y, bool rightToLeft, double s)
{
    // At s = 1 a text 200 wide starts at 96, or at 356 when the block runs right to left.
    const double x = rightToLeft ? columnRight * s - text.size.width() : columnLeft * s;
    return {QPointF(x, y), text.size};
}

} // namespace

Layout layout(const QString &title, const QString &greeting, const QString &message, double s)
{
    Layout result;
    result.s = s;
    result.title = TitlePainter::layout(title, s, titleWidth * s);
    const QSizeF titleSize = result.title.size;
    result.titleRect = QRectF(QPointF((width * s - titleSize.width()) / 2, paddingTop * s), titleSize);

    // Both texts decide together which edge the rows share, while each text is still laid out in
    // its own direction. A greeting and message in different scripts therefore stay aligned.
    result.rightToLeft = TextRules::isRightToLeft(greeting + message);
    const double column = (columnRight - columnLeft) * s;
    const double top = result.titleRect.bottom() + rowSpacing * s;
    double y = top;
    if (!greeting.isEmpty()) {
        result.greeting = PlainText::lay(
            greeting, {QStringLiteral("Noteworthy-Bold"), 22 * s, PlainText::directionOf(greeting), false, column});
        result.greetingRect = placed(*result.greeting, y, result.rightToLeft, s);
        y = result.greetingRect.bottom() + blockSpacing * s;
    }
    if (!message.isEmpty()) {
        result.message = PlainText::lay(message, {QStringLiteral("Noteworthy-Light"), 15.5 * s,
                                                  PlainText::directionOf(message), false, column, messageLines});
        result.messageRect = placed(*result.message, y, result.rightToLeft, s);
        y = result.messageRect.bottom() + blockSpacing * s;
    }
    // Each row leaves a gap behind it, so the last one is taken back. With top at 78, a greeting
    // 30 high and a message 40 high leave y at 154 and bottom at 151. Without either text the
    // block has no height.
    const double bottom = y > top ? y - blockSpacing * s : top;
    result.block = QRectF(columnLeft * s, top, column, bottom - top);
    result.frame = QRectF(0, 0, width * s, bottom);
    return result;
}

void paint(QPainter &painter, const Layout &layout, const QColor &ink, const TitlePainter::Poses &poses,
           double blockOpacity)
{
    // Painted before the opacity changes, so the block's fade does not touch the title.
    TitlePainter::paint(painter, layout.title, layout.s, layout.titleRect.topLeft(), poses);
    if (!(blockOpacity > 0))
        return;
    PainterKit::Saved saved(painter);
    // Multiplies the opacity the painter already has: 0.5 with a block opacity of 0.8 gives 0.4.
    // Values above 1 count as 1.
    painter.setOpacity(painter.opacity() * std::min(1.0, blockOpacity));
    if (layout.greeting)
        PlainText::draw(painter, *layout.greeting, layout.greetingRect.topLeft(), ink);
    if (layout.message)
        PlainText::draw(painter, *layout.message, layout.messageRect.topLeft(), ink);
}

} // namespace SheetHeader
