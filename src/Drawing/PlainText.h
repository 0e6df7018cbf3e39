#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

#include <limits>
#include <memory>

class QPainter;

// Texts from lists laid out and drawn as plain text, never as rich text. Unhinted, with design
// metrics, so lines break alike at every sheet scale. Layouts are kept by their text and style,
// per thread.
namespace PlainText {

struct Style {
    QString font;  // PostScript name, served by FontBook
    double px = 0; // font size in points of the sheet
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool centred = false; // lines centred; otherwise on the leading edge of the text's direction
    double wrapWidth = std::numeric_limits<double>::infinity();
    int maxLines = 0; // 0: no limit; otherwise the last line ends in "…" when text is left over
    bool operator==(const Style &) const = default;
};

// A laid-out text in a box of its natural size (the widest line by the lines' heights).
struct Block {
    std::shared_ptr<const QTextLayout> layout;
    QSizeF size;
    int lines = 0;
    QString shown; // the text as drawn: hard breaks as line separators, elided when cut
    bool centred = false;
    Qt::LayoutDirection direction = Qt::LeftToRight; // right to left: lines on the box's right edge
};

// The layout of text in style.
Block lay(const QString &text, const Style &style);

// Draws block with its box's top-left corner at topLeft.
void draw(QPainter &painter, const Block &block, QPointF topLeft, const QColor &colour);

// Right to left when the text's first letter belongs to a right-to-left script.
Qt::LayoutDirection directionOf(const QString &text);

} // namespace PlainText
