#pragma once

#include "Drawing/PlainText.h"
#include "Drawing/RansomTitle.h"
#include "Drawing/TitlePainter.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The top of the sheet: the magazine-letter title, then the greeting and the message written in
// the paper's ink. Positions from the sheet's top-left corner, every length times the scale s.
namespace SheetHeader {

struct Layout {
    double s = 1;
    QRectF frame;     // 600 s wide, from the sheet's top, as high as its content
    QRectF titleRect; // centred, at most 530 s wide; a wider word overhangs both sides
    RansomTitle::Layout title;
    bool rightToLeft = false; // the block follows the first letter of greeting then message
    QRectF block;             // the greeting block's rows together
    std::optional<PlainText::Block> greeting;
    QRectF greetingRect;
    std::optional<PlainText::Block> message; // at most 3 lines, the last elided
    QRectF messageRect;
};

// The header of the given texts at sheet scale s.
Layout layout(const QString &title, const QString &greeting, const QString &message, double s);

// Draws the header: the letters in their poses, the greeting block at blockOpacity.
void paint(QPainter &painter, const Layout &layout, const QColor &ink,
           const TitlePainter::Poses &poses = TitlePainter::resting, double blockOpacity = 1);

// The greeting block's fade: ease-out over this many seconds, starting this long after a change.
constexpr double fadeDuration = 0.6;
constexpr double fadeDelay = 0.9;

} // namespace SheetHeader
