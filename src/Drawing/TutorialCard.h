#pragma once

#include "Drawing/PlainText.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The first-run tour's card: a badge with the step's symbol, the title, the text, progress dots, the
// main button and two links, on a cream card with two shadows. Fixed point sizes; a light palette
// whatever the desktop's theme. Laid out right to left when the step's text reads right to left.
namespace TutorialCard {

inline constexpr double maxWidth = 340;
inline constexpr double sideMargin = 10; // the card leaves this much of the layer on each side
inline constexpr double radius = 4;
inline constexpr double paddingX = 22, paddingTop = 26, paddingBottom = 20;
inline constexpr double spacing = 14;
inline constexpr double badgeSize = 44;
inline constexpr double dotSize = 7, dotSpacing = 6;
inline constexpr double buttonPaddingY = 10;

const QColor &cardColor();
const QColor &textColor();
const QColor &linkColor();

// What one step shows; every text already localised.
struct Content {
    QString symbol;
    QString title;
    QString text;
    int index = 0; // the step shown
    int count = 1;
    QString button;
    std::optional<QString> back; // the link on the leading side
    std::optional<QString> skip; // the link on the trailing side
};

// Boxes in the card's points, its top-left corner at the origin.
struct Layout {
    Content content;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QSizeF size;
    QRectF badge;
    QRectF title;
    QRectF text;
    QRectF dots; // the row of dots, centred in the content width
    QRectF button;
    QRectF back; // empty without the link
    QRectF skip; // empty without the link
    PlainText::Block titleBlock;
    PlainText::Block textBlock;
};

// min(layerWidth - 20, 340), never below 0.
double width(double layerWidth);

Layout layout(const Content &content, double width);

// The rectangle of dot i in the card.
QRectF dot(const Layout &layout, int i);

// What a point of the card hits.
enum class Hit { none, button, back, skip };
Hit hit(const Layout &layout, QPointF point);

// Paints the card with its top-left corner at the origin. While a step changes, the text that
// leaves is drawn from `leaving` at 1 - textProgress and the card's own at textProgress.
void paint(QPainter &painter, const Layout &layout, const Layout *leaving = nullptr, double textProgress = 1);

} // namespace TutorialCard
