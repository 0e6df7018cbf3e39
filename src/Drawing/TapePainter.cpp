/*
 * Draws a strip of tape with its corner at the origin: a ground, the style's marks, then a gloss
 * over both. paint checks the size and paintPattern picks the style. Stripes and dots follow from
 * the strip's height, while specks and fibres come from generators restarted with a fixed seed at
 * each call, so a repaint at the same size gives the same marks. candyStripes and greenDots return
 * as paths the marks that painting makes by faster means, so the two forms must be changed
 * together.
 */
#include "Drawing/TapePainter.h"

#include "Drawing/PainterKit.h"
#include "Drawing/Stamp.h"
#include "Support/SeededRandom.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TapePainter {

namespace {

QColor rgb(int r, int g, int b, double opacity = 1)
{
    return QColor::fromRgbF(r / 255.f, g / 255.f, b / 255.f, float(opacity));
}

// How many marks of the size a pattern with this many per size makes, within the cap.
int markCount(double count)
{
    // A NaN fails the comparison and gives 0; the cap comes before the cast, so a huge count
    // cannot overflow int.
    return count > 0 ? int(std::min(count, double(maxMarks))) : 0;
}

// The stripes drawn as their centre lines with a butt-capped pen of the stripes' width, running
// past the strip and cut to it: the same parallelograms, through Qt's fast line path.
void drawStripes(QPainter &painter, QSizeF size)
{
    const double h = size.height();
    if (!(h > 0))
        return;
    QPainterPath centres;
    int marks = 0;
    for (double x = -h; x < size.width() + h && marks < maxMarks; x += 0.9 * h, ++marks) {
        // The line through the middle of the stripe, carried half a height past both edges because
        // butt ends would cut its corners slantwise. With h = 20 and x = -20 the middle runs from
        // (-15.5, 20) to (4.5, 0), and the line from (-25.5, 30) to (14.5, -10).
        centres.moveTo(x + 0.225 * h - 0.5 * h, 1.5 * h);
        centres.lineTo(x + 1.225 * h + 0.5 * h, -0.5 * h);
    }
    PainterKit::Saved saved(painter);
    // Cuts off the overshoot while keeping any clip the painter already has; Saved puts that clip
    // back.
    painter.setClipRect(QRectF(QPointF(), size), Qt::IntersectClip);
    // A 45 degree stripe 0.45 h wide along the edge is 0.45 h / √2 across: 9 along the edge is
    // about 6.4 of pen.
    painter.strokePath(centres, PainterKit::pen(rgb(214, 40, 40), 0.45 * h / std::numbers::sqrt2));
}

// Staggered rows from the top, odd ones shifted by half the spacing c. Height 20 gives c = 8.4 and
// rows at 4.2, 10.5 and 16.8. Neighbours are at least about 0.38 h apart and a dot is 0.18 h wide,
// so the dots do not overlap, as Stamp::fill requires.
std::vector<QPointF> dotCentres(QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    const double c = 0.42 * h;
    const double r = 0.09 * h;
    std::vector<QPointF> centres;
    if (!(h > 0))
        return centres;
    int i = 0;
    // Running to r past the edge keeps dots whose centre is outside but whose rim still reaches
    // the strip.
    for (double y = 0.5 * c; y < h + r && std::ssize(centres) < maxMarks; y += 0.75 * c, ++i) {
        for (double x = i % 2 == 0 ? 0.3 * c : 0.8 * c; x < w + r && std::ssize(centres) < maxMarks; x += c)
            centres.emplace_back(x, y);
    }
    return centres;
}

void paintPattern(QPainter &painter, TapeStyle style, QSizeF size)
{
    const QRectF r(QPointF(), size);
    switch (style) {
    case TapeStyle::scotch:
        painter.fillRect(r, QColor::fromRgbF(1, 1, 1, 0.42f));
        break;
    case TapeStyle::candyCane:
        painter.fillRect(r, rgb(253, 246, 236));
        drawStripes(painter, size);
        break;
    case TapeStyle::greenDots: {
        painter.fillRect(r, rgb(46, 125, 79));
        QPainterPath dot;
        dot.addEllipse(QPointF(), 0.09 * size.height(), 0.09 * size.height());
        // The dot is built around the origin because Stamp moves that origin to each centre.
        Stamp::fill(painter, dot, QColor::fromRgbF(1, 1, 1, 0.85f), dotCentres(size));
        break;
    }
    case TapeStyle::gold: {
        QLinearGradient ground(QPointF(0, 0), QPointF(size.width(), size.height()));
        ground.setColorAt(0, rgb(247, 220, 140));
        ground.setColorAt(0.5, rgb(212, 165, 55));
        ground.setColorAt(1, rgb(243, 210, 122));
        painter.fillRect(r, ground);
        // Specks fall anywhere and overlap: as one non-zero path an overlap is blended once. They are
        // few (one per 6 points of length), so the one path costs little.
        QPainterPath specks;
        specks.setFillRule(Qt::WindingFill);
        for (const QPointF &corner : goldSpecks(size))
            specks.addEllipse(QRectF(corner, QSizeF(1.2, 1.2)));
        painter.fillPath(specks, QColor::fromRgbF(1, 1, 1, 0.8f));
        break;
    }
    case TapeStyle::kraft: {
        painter.fillRect(r, rgb(185, 139, 91));
        QPainterPath fibres;
        for (const Fibre &f : kraftFibres(size)) {
            fibres.moveTo(f.from);
            fibres.lineTo(f.to);
        }
        painter.strokePath(fibres, PainterKit::pen(rgb(107, 74, 43, 0.3), 0.5));
        break;
    }
    }
}

} // namespace

QPainterPath candyStripes(QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    QPainterPath stripes;
    stripes.setFillRule(Qt::WindingFill);
    if (!(h > 0))
        return stripes;
    int marks = 0;
    // Starts one height to the left, because a stripe leans right by h: the first one meets the
    // top edge at 0. Stripe and gap are both 0.45 h. A strip of 100 by 20 steps by 18 from -20 and
    // gets 8 stripes. The path is not cut to the strip.
    for (double x = -h; x < w + h && marks < maxMarks; x += 0.9 * h, ++marks) {
        stripes.moveTo(x, h);
        stripes.lineTo(x + h, 0);
        stripes.lineTo(x + 1.45 * h, 0);
        stripes.lineTo(x + 0.45 * h, h);
        stripes.closeSubpath();
    }
    return stripes;
}

QPainterPath greenDots(QSizeF size)
{
    const double r = 0.09 * size.height();
    QPainterPath dots;
    dots.setFillRule(Qt::WindingFill);
    for (const QPointF &c : dotCentres(size))
        dots.addEllipse(c, r, r);
    return dots;
}

std::vector<QPointF> goldSpecks(QSizeF size)
{
    SeededRandom random(99);
    // One speck per full 6 points of width: 100 gives 16.
    const int n = markCount(std::floor(size.width() / 6));
    std::vector<QPointF> specks;
    specks.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // x and y are drawn in separate statements because the order of evaluating function
        // arguments is not fixed; swapping or adding a draw would move the specks.
        const double x = random.uniform(0, size.width());
        const double y = random.uniform(0, size.height());
        specks.emplace_back(x, y);
    }
    return specks;
}

std::vector<Fibre> kraftFibres(QSizeF size)
{
    SeededRandom random(17);
    const int n = markCount(std::floor(size.width() / 3));
    std::vector<Fibre> fibres;
    fibres.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // Four draws per fibre in this order; another order or an extra draw changes the pattern.
        // The end point is not held to the strip, so a fibre may run up to 6 points past its right
        // end.
        const double x = random.uniform(0, size.width());
        const double y = random.uniform(0, size.height());
        const double length = random.uniform(2, 6);
        const double rise = random.uniform(-1, 1);
        fibres.push_back({QPointF(x, y), QPointF(x + length, y + rise)});
    }
    return fibres;
}

void paint(QPainter &painter, TapeStyle style, QSizeF size)
{
    if (!PainterKit::drawable(size))
        return;
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPattern(painter, style, size);
    // Painted after the pattern so that it lies over the marks too, clear at mid-height. On scotch
    // the white of 0.42 becomes 1 - 0.58 * 0.68, about 0.61, at the top edge and about 0.50 at the
    // bottom.
    QLinearGradient gloss(QPointF(0, 0), QPointF(0, size.height()));
    gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.32f));
    gloss.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0));
    gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.14f));
    painter.fillRect(QRectF(QPointF(), size), gloss);
}

} // namespace TapePainter
