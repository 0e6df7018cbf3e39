/*
 * Lays out, hit-tests and paints one step of the tour card. layout() measures the texts and stacks
 * the boxes from top to bottom into a Layout, which also carries its own copy of the content and
 * the laid text blocks. dot(), hit() and paint() then work from that Layout alone, so what is
 * drawn and what is clicked agree. Right-to-left cards are computed left to right first and
 * mirrored at the end.
 */
#include "Drawing/TutorialCard.h"

#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"
#include "Platform/FontBook.h"
#include "Platform/SymbolBook.h"
#include "Support/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace TutorialCard {

namespace {

constexpr double titlePx = 26, textPx = 12, buttonPx = 15, symbolPx = 22;
constexpr double badgeSpacing = 12;

QFont systemFont(double px, QFont::Weight weight)
{
    QFont font = FontBook::font(QString(), px);
    font.setWeight(weight);
    return font;
}

// Used both to measure the button in layout() and to draw it in paintButton(); the two must share
// one font or the label no longer fits its box. The same holds for linkFont() and the links.
QFont buttonFont()
{
    return systemFont(buttonPx, QFont::Bold);
}

QFont linkFont()
{
    return systemFont(textPx, QFont::Normal);
}

QRectF mirrored(const QRectF &r, double width)
{
    // A null box stands for an absent link and must stay null, or hit() would take it for a real
    // one. In a card 340 wide, a badge at 22 to 66 moves to 274 to 318.
    return r.isNull() ? r : QRectF(width - r.right(), r.top(), r.width(), r.height());
}

} // namespace

const QColor &cardColor()
{
    static const QColor c = QColor::fromRgbF(1, 0.992f, 0.965f);
    return c;
}

const QColor &textColor()
{
    static const QColor c = QColor::fromRgbF(0.24f, 0.2f, 0.16f);
    return c;
}

const QColor &linkColor()
{
    static const QColor c(0, 104, 218);
    return c;
}

double width(double layerWidth)
{
    // A layer 300 wide gives 280, one 400 wide gives 340, and one narrower than both margins gives
    // 0.
    return std::max(0.0, std::min(layerWidth - 2 * sideMargin, maxWidth));
}

Layout layout(const Content &content, double width)
{
    Layout l;
    l.content = content;
    l.direction = PlainText::directionOf(content.text);
    const double inner = std::max(0.0, width - 2 * paddingX);
    // For a 340 card the content is 296 wide, which leaves 240 for the title beside the badge.
    // Both widths stop at 0 on a very narrow card.
    const double titleWidth = std::max(0.0, inner - badgeSize - badgeSpacing);
    l.titleBlock = PlainText::lay(content.title, {QStringLiteral("Noteworthy-Bold"), titlePx, l.direction,
                                                  false, titleWidth});
    l.textBlock = PlainText::lay(content.text, {QString(), textPx, l.direction, false, inner});
    double y = paddingTop;
    // The taller of badge and title sets the row's height, and each is centred in it, so a title
    // that wraps pushes the text down without moving off the badge's middle.
    const double row = std::max(badgeSize, l.titleBlock.size.height());
    l.badge = QRectF(paddingX, y + (row - badgeSize) / 2, badgeSize, badgeSize);
    l.title = QRectF(paddingX + badgeSize + badgeSpacing, y + (row - l.titleBlock.size.height()) / 2,
                     titleWidth, l.titleBlock.size.height());
    y += row + spacing;
    l.text = QRectF(paddingX, y, inner, l.textBlock.size.height());
    y += l.text.height() + spacing;
    const int n = std::max(content.count, 0);
    // Three dots take 3 × 7 + 2 × 6 = 33. Without the check, a count of 0 would give a width of
    // -6.
    const double dotsWidth = n > 0 ? n * dotSize + (n - 1) * dotSpacing : 0;
    l.dots = QRectF(paddingX + (inner - dotsWidth) / 2, y, dotsWidth, dotSize);
    y += dotSize + spacing;
    const double buttonHeight = QFontMetricsF(buttonFont()).height() + 2 * buttonPaddingY;
    l.button = QRectF(paddingX, y, inner, buttonHeight);
    y += buttonHeight + spacing;
    const QFontMetricsF links(linkFont());
    if (content.back)
        l.back = QRectF(paddingX, y, links.horizontalAdvance(*content.back), links.height());
    if (content.skip) {
        const double w = links.horizontalAdvance(*content.skip);
        l.skip = QRectF(paddingX + inner - w, y, w, links.height());
    }
    // The link row takes its height even when neither link exists, so steps with and without links
    // differ in height only through their texts.
    y += links.height() + paddingBottom;
    l.size = QSizeF(width, y);
    // Done last, once the boxes are final: the steps above can then assume that the leading side
    // is the left.
    if (l.direction == Qt::RightToLeft) {
        for (QRectF *r : {&l.badge, &l.title, &l.text, &l.dots, &l.button, &l.back, &l.skip})
            *r = mirrored(*r, width);
    }
    return l;
}

QRectF dot(const Layout &layout, int i)
{
    const int n = layout.content.count;
    // The row of dots is mirrored as one box, so the order inside it is reversed here: with three
    // dots, dot 0 takes slot 2, at the right.
    const int slot = layout.direction == Qt::RightToLeft ? n - 1 - i : i;
    return QRectF(layout.dots.left() + slot * (dotSize + dotSpacing), layout.dots.top(), dotSize, dotSize);
}

Hit hit(const Layout &layout, QPointF point)
{
    if (layout.button.contains(point))
        return Hit::button;
    if (!layout.back.isNull() && layout.back.contains(point))
        return Hit::back;
    if (!layout.skip.isNull() && layout.skip.contains(point))
        return Hit::skip;
    return Hit::none;
}

namespace {

void paintBox(QPainter &painter, const QSizeF &size)
{
    const QRectF box(QPointF(), size);
    const QPainterPath shape = PainterKit::continuousRoundedRect(box, radius);
    const Layer::Shadow shadows[] = {{QColor::fromRgbF(0, 0, 0, 0.28f), 14, QPointF(0, 8)},
                                     {QColor::fromRgbF(0, 0, 0, 0.12f), 1.5, QPointF(0, 1)}};
    // The card is filled twice, once per shadow. The wide shadow goes first; the second fill then
    // covers the inside again, leaving both shadows visible only around the edge.
    for (const Layer::Shadow &shadow : shadows) {
        Layer::paint(painter, box, 1, shadow, [&](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(shape, cardColor());
        });
    }
}

void paintBadge(QPainter &painter, const Layout &l)
{
    const ThemeColor green = Color::festiveGreen;
    painter.setPen(Qt::NoPen);
    painter.setBrush(green.toQColor());
    painter.drawEllipse(l.badge);
    const QPainterPath symbol = SymbolBook::shared().path(l.content.symbol, symbolPx, QFont::DemiBold);
    painter.fillPath(symbol.translated(l.badge.center()), Qt::white);
}

void paintButton(QPainter &painter, const Layout &l)
{
    const QColor red = Color::festiveRed.toQColor();
    // Half the height as corner radius makes the short ends full half circles.
    const double capsule = l.button.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(l.button, capsule, capsule);
    Layer::paint(painter, l.button, 1, Layer::Shadow{Color::festiveRed.toQColor(0.35), 6, QPointF(0, 3)},
                 [&](QPainter &p) {
                     p.setRenderHint(QPainter::Antialiasing);
                     p.fillPath(shape, red);
                 });
    painter.setFont(buttonFont());
    painter.setPen(Qt::white);
    painter.drawText(l.button, Qt::AlignCenter, l.content.button);
}

void paintLinks(QPainter &painter, const Layout &l)
{
    painter.setFont(linkFont());
    painter.setPen(linkColor());
    if (l.content.back)
        painter.drawText(l.back, Qt::AlignCenter, *l.content.back);
    if (l.content.skip)
        painter.drawText(l.skip, Qt::AlignCenter, *l.content.skip);
}

} // namespace

void paint(QPainter &painter, const Layout &l, const Layout *leaving, double textProgress)
{
    if (!PainterKit::drawable(l.size))
        return;
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintBox(painter, l.size);
    paintBadge(painter, l);
    PlainText::draw(painter, l.titleBlock, l.title.topLeft(), Color::festiveRed.toQColor());
    const double p = std::clamp(textProgress, 0.0, 1.0);
    // The fades multiply the opacity the caller set, so a card that is itself fading in keeps its
    // level. At progress 0.25 the old text has 0.75 of it and the new 0.25.
    const double base = painter.opacity();
    if (leaving && p < 1) {
        painter.setOpacity(base * (1 - p));
        PlainText::draw(painter, leaving->textBlock, leaving->text.topLeft(), textColor());
    }
    // Without a leaving step the progress is ignored and the text is drawn in full.
    painter.setOpacity(base * (leaving ? p : 1));
    PlainText::draw(painter, l.textBlock, l.text.topLeft(), textColor());
    // Put back before the dots, button and links, which take no part in the text's fade.
    painter.setOpacity(base);
    for (int i = 0; i < l.content.count; ++i) {
        painter.setPen(Qt::NoPen);
        // An index outside 0 to count - 1 simply leaves the dots all grey.
        painter.setBrush(i == l.content.index ? Color::festiveRed.toQColor() : QColor::fromRgbF(0, 0, 0, 0.15f));
        painter.drawEllipse(dot(l, i));
    }
    paintButton(painter, l);
    paintLinks(painter, l);
}

} // namespace TutorialCard
