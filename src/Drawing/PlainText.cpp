#include "Drawing/PlainText.h"

#include "Drawing/SpaceStandIns.h"
#include "Platform/FontBook.h"
#include "Support/TextRules.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace PlainText {

namespace {

struct Key {
    QString text;
    Style style;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    const Style &s = key.style;
    return ::qHashMulti(seed, key.text, s.font, s.px, int(s.direction), s.centred, s.wrapWidth, s.maxLines);
}

// Kept layouts, one set per thread (an export paints off the GUI thread); emptied whole when full,
// which a sheet never reaches in normal use.
constexpr qsizetype keptAtMost = 1024;

QHash<Key, Block> &kept()
{
    static thread_local QHash<Key, Block> layouts;
    return layouts;
}

QString withLineSeparators(QString text)
{
    text.replace(QStringLiteral("\r\n"), QChar(QChar::LineSeparator));
    text.replace(QChar(u'\r'), QChar(QChar::LineSeparator));
    text.replace(QChar(u'\n'), QChar(QChar::LineSeparator));
    return TextRules::withFrenchSpacing(text);
}

// The commas of text in the face that stands in for the style's own where that face's comma reads
// as a point.
QList<QTextLayout::FormatRange> commasOf(const QString &text, const Style &style)
{
    QList<QTextLayout::FormatRange> ranges;
    const std::optional<QFont> comma = FontBook::commaFont(style.font, style.px);
    if (!comma)
        return ranges;
    QTextCharFormat format;
    format.setFont(*comma);
    for (qsizetype at = text.indexOf(u','); at >= 0; at = text.indexOf(u',', at + 1))
        ranges.push_back({int(at), 1, format});
    return ranges;
}

// Lays text into lines of the given width (infinite: one line per hard break), stacked from y = 0.
std::shared_ptr<QTextLayout> linesOf(const QString &text, const Style &style, double width)
{
    const QFont font = FontBook::font(style.font, style.px);
    const SpaceStandIns::Text drawn = SpaceStandIns::of(text, font);
    auto layout = std::make_shared<QTextLayout>(drawn.text, font);
    layout->setFormats(commasOf(text, style) + drawn.widths);
    // Lines are put in place by draw(): Qt leaves right-to-left lines on the left here.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(style.direction);
    option.setWrapMode(std::isfinite(width) ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        if (std::isfinite(width))
            line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

double widest(const QTextLayout &layout, int lines)
{
    double width = 0;
    for (int i = 0; i < lines; ++i)
        width = std::max(width, layout.lineAt(i).naturalTextWidth());
    return width;
}

// The text cut to maxLines lines, the last one ending in "…" within the width.
QString elided(const QString &text, const QTextLayout &layout, const Style &style)
{
    const QTextLine last = layout.lineAt(style.maxLines - 1);
    const int start = last.textStart();
    QString line = text.mid(start, last.textLength());
    while (!line.isEmpty() && (line.back() == QChar(QChar::LineSeparator) || line.back().isSpace()))
        line.chop(1);
    const QFontMetricsF metrics(FontBook::font(style.font, style.px));
    const QString ellipsis(QChar(0x2026));
    if (metrics.horizontalAdvance(line + ellipsis) <= style.wrapWidth)
        return text.left(start) + line + ellipsis;
    QString rest = text.mid(start);
    rest.replace(QChar(QChar::LineSeparator), QChar(u' '));
    return text.left(start) + metrics.elidedText(rest, Qt::ElideRight, style.wrapWidth);
}

// As much of text as its first maxLines lines and their "…" depend on: the shortest of a few doubling
// beginnings that lays out into two lines more than that (a line is only known whole once the next one
// begins), so that a title of any length costs what its two lines do.
QString enoughOf(const QString &text, const Style &style)
{
    if (style.maxLines <= 0 || !std::isfinite(style.wrapWidth))
        return text;
    for (qsizetype take = 64 * (qsizetype(style.maxLines) + 2); take < text.size(); take *= 2) {
        const QString start = text.left(take);
        if (linesOf(withLineSeparators(start), style, style.wrapWidth)->lineCount() >= style.maxLines + 2)
            return start;
    }
    return text;
}

Block make(const QString &text, const Style &style)
{
    Block block;
    block.shown = withLineSeparators(enoughOf(text, style));
    std::shared_ptr<QTextLayout> layout = linesOf(block.shown, style, style.wrapWidth);
    if (style.maxLines > 0 && layout->lineCount() > style.maxLines) {
        block.shown = elided(block.shown, *layout, style);
        layout = linesOf(block.shown, style, style.wrapWidth);
    }
    block.lines = style.maxLines > 0 ? std::min(layout->lineCount(), style.maxLines) : layout->lineCount();
    const double width = widest(*layout, block.lines);
    block.centred = style.centred;
    block.direction = style.direction;
    double height = 0;
    for (int i = 0; i < block.lines; ++i)
        height += layout->lineAt(i).height();
    block.size = QSizeF(width, height);
    block.layout = std::move(layout);
    return block;
}

} // namespace

Block lay(const QString &text, const Style &style)
{
    QHash<Key, Block> &layouts = kept();
    const Key key{text, style};
    if (const auto found = layouts.constFind(key); found != layouts.constEnd())
        return *found;
    if (layouts.size() >= keptAtMost)
        layouts.clear();
    return *layouts.insert(key, make(text, style));
}

void draw(QPainter &painter, const Block &block, QPointF topLeft, const QColor &colour)
{
    if (!block.layout || block.lines == 0)
        return;
    painter.save();
    painter.setPen(colour);
    for (int i = 0; i < block.lines; ++i) {
        const QTextLine line = block.layout->lineAt(i);
        const double room = block.size.width() - line.naturalTextWidth();
        const double shift = block.centred ? room / 2 : block.direction == Qt::RightToLeft ? room : 0;
        line.draw(&painter, topLeft + QPointF(shift, 0));
    }
    painter.restore();
}

Qt::LayoutDirection directionOf(const QString &text)
{
    return TextRules::isRightToLeft(text) ? Qt::RightToLeft : Qt::LeftToRight;
}

} // namespace PlainText
