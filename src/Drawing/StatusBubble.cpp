/*
 * Measures and draws a text card with an optional spinner, and the spinner by itself. The numeric
 * layout turns a text width and a height callback into rectangles; the text overload feeds it from
 * the font's metrics on the device. Card and spinner can be painted separately because nothing is
 * kept between calls: they line up when their layouts come from the same text, flags and device.
 * The spinner's look depends on the time passed in.
 */
#include "Drawing/StatusBubble.h"

#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"
#include "Platform/FontBook.h"
#include "Support/TextRules.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace StatusBubble {

namespace {

const QColor ink(43, 43, 43);
const QColor card(255, 253, 245);
constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// Without the word-wrap flag only line breaks in the text split it, so this is the width of its
// longest line.
double idealWidth(const QString &text, const QFontMetricsF &metrics)
{
    return metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, text).width();
}

} // namespace

double textLimit(bool showsSpinner, bool closable)
{
    return maxWidth - 2 * paddingX - (showsSpinner ? spinnerSize + spacing : 0) - (closable ? closeRoom : 0);
}

Layout layout(double textWidth, bool showsSpinner, const std::function<double(double width)> &heightAt, bool closable)
{
    const double limit = textLimit(showsSpinner, closable);
    // A width that is not finite counts as too wide and takes the limit, since clamp could not
    // order a NaN.
    const double width = std::isfinite(textWidth) ? std::clamp(textWidth, 0.0, limit) : limit;
    // Asked for after the clamp, because the height depends on where the text wraps. A 400 wide
    // text without spinner or cross wraps at 292, and the card is 292 + 28 = 320 wide.
    const double textHeight = heightAt(width);
    // The taller of text and spinner sets the height and the other is centred against it: with
    // text 22 high the spinner's top is at 8 + (22 - 16) / 2 = 11.
    const double content = std::max(textHeight, showsSpinner ? spinnerSize : 0.0);
    Layout result;
    result.size = QSizeF(width + 2 * paddingX + (showsSpinner ? spinnerSize + spacing : 0) + (closable ? closeRoom : 0),
                         content + 2 * paddingY);
    double x = paddingX;
    if (showsSpinner) {
        result.spinner = QRectF(x, paddingY + (content - spinnerSize) / 2, spinnerSize, spinnerSize);
        x += spinnerSize + spacing;
    }
    result.text = QRectF(x, paddingY + (content - textHeight) / 2, width, textHeight);
    return result;
}

QFont font(const QPaintDevice *device)
{
    return FontBook::font(QStringLiteral("Noteworthy-Bold"), 15, device);
}

Layout layout(const QString &text, bool showsSpinner, const QPaintDevice *device, bool closable)
{
    // Sized for the device, so measured on it too.
    const QFontMetricsF metrics(font(device), device);
    // paintCard draws the text with the same spacing rule and textFlags; if either differed, lines
    // could wrap elsewhere than measured and leave their rectangle.
    const QString shown = TextRules::withFrenchSpacing(text);
    const auto heightAt = [&](double width) {
        return metrics.boundingRect(QRectF(0, 0, width, 1e6), textFlags, shown).height();
    };
    return layout(idealWidth(shown, metrics), showsSpinner, heightAt, closable);
}

void paintCard(QPainter &painter, const QString &text, bool showsSpinner, bool closable)
{
    const QFont f = font(painter.device());
    const Layout l = layout(text, showsSpinner, painter.device(), closable);
    const QRectF frame(QPointF(), l.size);
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const Layer::Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.22f), 6, QPointF(0, 3)};
    Layer::paint(painter, frame, 1, shadow, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(PainterKit::continuousRoundedRect(frame, radius), card);
    });
    painter.setFont(f);
    painter.setPen(ink);
    painter.drawText(l.text, textFlags, TextRules::withFrenchSpacing(text));
}

// Needs a layout made with showsSpinner: otherwise its spinner rectangle is empty and
// Spinner::paint draws nothing.
void paintSpinner(QPainter &painter, const Layout &layout, double t)
{
    Spinner::paint(painter, layout.spinner, ink, t);
}

// In the corner the rounded card leaves free of text: 5 points wide, 7 from the top and right edges.
void paintCloseMark(QPainter &painter, QSizeF size)
{
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor faded = ink;
    faded.setAlphaF(0.55f);
    painter.setPen(PainterKit::pen(faded, 1.4, Qt::RoundCap));
    const QPointF middle(size.width() - 7 - 2.5, 7 + 2.5);
    // Each corner is joined to its mirror image through the middle, which gives the two diagonals.
    for (const QPointF corner : {QPointF(-2.5, -2.5), QPointF(2.5, -2.5)})
        painter.drawLine(middle + corner, middle - corner);
}

void paint(QPainter &painter, const QString &text, bool showsSpinner, double t)
{
    // Both calls leave closable at its default of false, so the spinner falls in the place the
    // card left for it.
    paintCard(painter, text, showsSpinner);
    if (showsSpinner)
        paintSpinner(painter, layout(text, showsSpinner, painter.device()), t);
}

} // namespace StatusBubble

namespace Spinner {

int leadSpoke(double t)
{
    if (!std::isfinite(t))
        return 0;
    // Floor keeps the fraction positive before zero too: 2.25 gives spoke 3, -0.1 gives 0.9 and
    // spoke 10.
    const double turn = t - std::floor(t); // one turn a second
    // For a tiny negative t the fraction rounds up to exactly 1, which would give spoke 12; hence
    // the cap.
    return std::min(int(turn * 12), 11);
}

void paint(QPainter &painter, const QRectF &square, const QColor &colour, double t)
{
    const double side = std::min(square.width(), square.height());
    // Written as a negation so that a NaN side returns here as well.
    if (!(side > 0))
        return;
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(square.center());
    const int lead = leadSpoke(t);
    for (int i = 0; i < 12; ++i) {
        // Steps since this spoke was the lead; adding 12 keeps the remainder from going negative.
        // With lead 2, spoke 5 is 9 behind and gets 1 - 0.63 = 0.37 opacity. The last in line
        // keeps 0.23.
        const int behind = (lead - i + 12) % 12;
        QColor c = colour;
        c.setAlphaF(float(1.0 - 0.07 * behind));
        painter.setPen(PainterKit::pen(c, side * 0.09, Qt::RoundCap));
        // 30 degrees a spoke. As y grows downwards, (sin, -cos) starts at the top and runs
        // clockwise: spoke 3 points right.
        const double a = i * std::numbers::pi / 6;
        const QPointF dir(std::sin(a), -std::cos(a));
        // The round cap adds half the pen, 0.045 of the side, so a spoke ends at 0.495 and stays
        // inside the square.
        painter.drawLine(dir * side * 0.25, dir * side * 0.45);
    }
}

} // namespace Spinner
