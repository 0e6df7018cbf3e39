#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;
class QPaintDevice;

// The sheet's status card: an optional spinner, then the text (already localised, drawn as plain
// text), on a cream card with a soft shadow. Fixed point sizes whatever the sheet's scale.
namespace StatusBubble {

inline constexpr double maxWidth = 320;
inline constexpr double paddingX = 14;
inline constexpr double paddingY = 8;
inline constexpr double spacing = 8;
inline constexpr double spinnerSize = 16;
inline constexpr double radius = 12;
// A closable card's room for its cross, right of the text's padding.
inline constexpr double closeRoom = 14;

// The widest the text may be before it wraps: 292 alone, 268 beside the spinner, 14 less on a closable card.
double textLimit(bool showsSpinner, bool closable = false);

// Where things go in a bubble whose top-left corner is the origin.
struct Layout {
    QSizeF size;
    QRectF spinner; // empty without spinner
    QRectF text;
};

// From the text's width on one line and its height when wrapped at a given width: a text wider
// than its limit wraps at the limit and the bubble is then exactly 320 wide.
Layout layout(double textWidth, bool showsSpinner, const std::function<double(double width)> &heightAt,
              bool closable = false);

// The text's font ("Noteworthy-Bold" 15) on a device.
QFont font(const QPaintDevice *device = nullptr);

// The layout of a text in that font.
Layout layout(const QString &text, bool showsSpinner, const QPaintDevice *device = nullptr, bool closable = false);

// The bubble with its top-left corner at the origin; the spinner's spokes turn with time t.
void paint(QPainter &painter, const QString &text, bool showsSpinner, double t);
// The same in two parts that do not overlap: the card with its text, the spinner's place left
// empty, then the spinner alone in that place.
void paintCard(QPainter &painter, const QString &text, bool showsSpinner, bool closable = false);
void paintSpinner(QPainter &painter, const Layout &layout, double t);
// The small cross of a card that stays until it is clicked, in the top right corner of a card of size.
void paintCloseMark(QPainter &painter, QSizeF size);

} // namespace StatusBubble

// The small indeterminate spinner: 12 spokes in a square, the brightest one stepping round once a
// second, the others fading behind it.
namespace Spinner {
void paint(QPainter &painter, const QRectF &square, const QColor &colour, double t);
// The brightest spoke at time t, 0…11 clockwise from the top; 0 for a time that is not finite.
int leadSpoke(double t);
} // namespace Spinner
