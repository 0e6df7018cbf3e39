// The four paper patterns: their generators and the painters that draw them once per colour.
#include "Drawing/PainterKit.h"
#include "Drawing/PaperPainter.h"
#include "Drawing/Stamp.h"
#include "Support/SeededRandom.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace PaperPainter {

namespace {

QColor rgba(int r, int g, int b, double opacity)
{
    // QColor::fromRgbF takes channels from 0 to 1, so r, g and b are given as 0 to 255 and divided
    // here, while opacity is passed on as it is.
    return QColor::fromRgbF(static_cast<float>(r / 255.0), static_cast<float>(g / 255.0),
                            static_cast<float>(b / 255.0), static_cast<float>(opacity));
}

// Rectangles normalised, so one of negative height covers its span.
std::vector<QRectF> normalized(std::vector<QRectF> rects)
{
    for (QRectF &r : rects)
        r = r.normalized();
    return rects;
}

// One newspaper column from its top; the generator is shared by the three columns in turn.
void layOutColumn(JournalLayout &layout, SeededRandom &random, double x, double cw, double bottom, double u)
{
    double y = 34 * u;
    // last is the index of a paragraph's short closing line, so the paragraph has last + 1 lines:
    // a draw of 0.5 gives int(8.5) = 8, eight long lines and then a short ninth.
    int last = static_cast<int>(5 + 7 * random.unit());
    int n = 0;
    int marks = 0;
    // marks counts text lines only, and its cap ends the loop even when u is 0 and y never
    // advances.
    while (y < bottom && ++marks < maxMarks) {
        if (n == 0) {
            // Pictures go in only where a paragraph begins, and the loop repeats its draw after
            // each one, so several can stack before the first line of text.
            while (random.unit() < 0.12) {
                const double ph = random.uniform(70 * u, 130 * u);
                // The picture is cut off at bottom, but y moves on by the full ph, so a cut
                // picture always ends the column just below.
                layout.pictures.emplace_back(x, y, cw, std::min(bottom - y, ph));
                y += ph + 8 * u;
                if (!(y < bottom))
                    return;
            }
        }
        // Every line takes exactly one draw, whichever width it gets. Adding, dropping or
        // reordering a draw shifts the rest of this column and the columns laid out after it.
        const double t = random.unit();
        const double width = n < last ? (0.93 + 0.07 * t) * cw : (0.2 + 0.5 * t) * cw;
        layout.text.emplace_back(x, y, width, 2.3 * u);
        y += 6.2 * u;
        // The closing line adds 4u to the normal 6.2u step, so the next paragraph starts 10.2u
        // below it with a freshly drawn length.
        if (n == last) {
            last = static_cast<int>(5 + 7 * random.unit());
            y += 4 * u;
            n = 0;
        } else {
            ++n;
        }
    }
}

} // namespace

SeyesRulings seyesRulings(QSizeF size, double u)
{
    const double w = size.width();
    const double h = size.height();
    SeyesRulings rulings;
    int i = 0;
    // Every fourth rule, starting with the first, is strong. With u = 1 the strong ones lie at 44
    // and 66.856, and the fine ones between them at 49.714, 55.428 and 61.142. maxMarks bounds the
    // loop when u is too small to advance y.
    for (double y = 44 * u; y < h && i < maxMarks; y += 5.714 * u, ++i)
        (i % 4 == 0 ? rulings.strong : rulings.fine).push_back(y);
    rulings.horizontalCount = i;
    // The first vertical stands one step of 22.857u to the right of 84u. The line at 84u itself is
    // not in the list; drawSeyes adds it in its own colour.
    for (double x = 84 * u + 22.857 * u; x < w && std::ssize(rulings.vertical) < maxMarks; x += 22.857 * u)
        rulings.vertical.push_back(x);
    return rulings;
}

void drawSeyes(QPainter &painter, QSizeF size, double u)
{
    const SeyesRulings rulings = seyesRulings(size, u);
    const double w = size.width();
    const double h = size.height();
    // The base width never falls below 0.45, which keeps the rulings visible on a small sheet: u =
    // 0.5 gives 0.45 instead of 0.3, and u = 1 gives 0.6, so fine rules are 0.48 and strong ones
    // 0.78 wide.
    const double b = std::max(0.45, 0.6 * u);
    auto across = [&](const std::vector<double> &ys, double width) {
        std::vector<QRectF> rects;
        for (double y : ys)
            rects.emplace_back(0, y - width / 2, w, width);
        return rects;
    };
    auto down = [&](const std::vector<double> &xs, double top, double width) {
        std::vector<QRectF> rects;
        for (double x : xs)
            rects.emplace_back(x - width / 2, top, width, h - top);
        return rects;
    };
    // The colours are translucent, so crossings show both, with the later fill on top: fine rules,
    // verticals, strong rules, then the red line. The verticals start at the first horizontal
    // rule, 44u, but the red line runs from the top edge.
    PainterKit::fillRects(painter, across(rulings.fine, 0.8 * b), rgba(184, 178, 227, 0.55));
    PainterKit::fillColumns(painter, down(rulings.vertical, 44 * u, 0.8 * b), rgba(184, 178, 227, 0.6));
    PainterKit::fillRects(painter, across(rulings.strong, 1.3 * b), rgba(135, 124, 203, 0.6));
    PainterKit::fillColumns(painter, down({84 * u}, 0, std::max(0.9, 1.4 * u)), rgba(224, 71, 76, 0.85));
}

std::vector<Fibre> kraftFibres(QSizeF size, double u)
{
    // The fixed seed gives the same fibres on every call with the same size and u, so repaints
    // don't shimmer. This also relies on the order of the four draws per fibre: x, y, length,
    // angle.
    SeededRandom random(11);
    std::vector<Fibre> fibres;
    fibres.reserve(900);
    for (int i = 0; i < 900; ++i) {
        const double x = random.uniform(0, size.width());
        const double y = random.uniform(0, size.height());
        const double length = (3 + 11 * random.unit()) * u;
        // At most 0.7 radians, about 40 degrees, either side of horizontal, so the fibres share a
        // grain direction. Only the starting point is kept within size; the far end may run past
        // the edge.
        const double angle = random.uniform(-0.7, 0.7);
        fibres.push_back({QPointF(x, y), QPointF(x + length * std::cos(angle), y + length * std::sin(angle))});
    }
    return fibres;
}

void drawKraft(QPainter &painter, QSizeF size, double u)
{
    QPainterPath dark;
    QPainterPath light;
    const std::vector<Fibre> fibres = kraftFibres(size, u);
    for (std::size_t i = 0; i < fibres.size(); ++i) {
        // Indices 0, 3, 6 and so on are light: 300 of the 900 fibres, against 600 dark. Gathering
        // them in two paths needs only two strokes, and fibres of one colour don't darken where
        // they cross.
        QPainterPath &set = i % 3 == 0 ? light : dark;
        set.moveTo(fibres[i].from);
        set.lineTo(fibres[i].to);
    }
    painter.strokePath(dark, PainterKit::pen(rgba(107, 74, 43, 0.14), 0.6));
    painter.strokePath(light, PainterKit::pen(rgba(243, 221, 187, 0.25), 0.6));
}

JournalLayout journalLayout(QSizeF size, double u)
{
    const double w = size.width();
    const double h = size.height();
    const double m = 34 * u;
    const double g = 16 * u;
    const double inner = w - 2 * m;
    // Three columns and two gutters fill the inner width exactly. With w = 500 and u = 1, inner is
    // 432 and cw is 133.33, so the columns start at 34, 183.33 and 332.67 and the last ends at
    // 466, which is w - m.
    const double cw = (inner - 2 * g) / 3;
    const double bottom = h - 18 * u;
    JournalLayout layout;
    layout.rules.emplace_back(m, 16 * u, inner, 1.8 * u);
    layout.rules.emplace_back(m, 21 * u, inner, 0.6 * u);
    SeededRandom random(23);
    for (int k = 0; k < 3; ++k) {
        const double x = m + k * (cw + g);
        layOutColumn(layout, random, x, cw, bottom, u);
        // The divider is centred in the gutter: half of its 0.6u width is taken off the gutter's
        // middle. Its height of h - 52u takes it from 34u down to bottom, and is negative on a
        // sheet shorter than 52u.
        if (k < 2)
            layout.rules.emplace_back(x + cw + g / 2 - 0.3 * u, 34 * u, 0.6 * u, h - 52 * u);
    }
    return layout;
}

void drawJournal(QPainter &painter, QSizeF size, double u)
{
    const JournalLayout layout = journalLayout(size, u);
    PainterKit::fillRects(painter, normalized(layout.text), rgba(43, 43, 43, 0.13));
    PainterKit::fillRects(painter, normalized(layout.pictures), rgba(43, 43, 43, 0.06));
    PainterKit::fillRects(painter, normalized(layout.rules), rgba(43, 43, 43, 0.22));
}

std::vector<QPointF> giftWrapCentres(QSizeF size, double u)
{
    const double w = size.width();
    const double h = size.height();
    const double c = 46 * u;
    std::vector<QPointF> centres;
    int i = 0;
    // Rows are 0.75c apart and every second one is shifted by half a step, which staggers the
    // stars. Both loops run up to c past the edges, so shapes centred just outside still show
    // their near part, and both test the cap because it applies to the total.
    for (double y = 0.4 * c; y < h + c && std::ssize(centres) < maxMarks; y += 0.75 * c, ++i) {
        for (double x = i % 2 == 0 ? 0.25 * c : 0.75 * c; x < w + c && std::ssize(centres) < maxMarks; x += c)
            centres.emplace_back(x, y);
    }
    return centres;
}

void drawGiftWrap(QPainter &painter, QSizeF size, double u)
{
    // This must stay equal to the spacing in giftWrapCentres, or the dots drift out of the gaps
    // between the stars.
    const double c = 46 * u;
    const std::vector<QPointF> centres = giftWrapCentres(size, u);
    std::vector<QPointF> dotCentres;
    dotCentres.reserve(centres.size());
    // Each dot sits midway between two stars of a row and a little lower, straight above a star of
    // the next row. With u = 1, the star at (11.5, 18.4) gives a dot at (34.5, 32.2), and the next
    // row has a star at (34.5, 52.9).
    for (const QPointF &p : centres)
        dotCentres.emplace_back(p.x() + 0.5 * c, p.y() + 0.3 * c);
    QPainterPath dot;
    dot.addEllipse(QPointF(), 1.4 * u, 1.4 * u);
    Stamp::fill(painter, star(QPointF(), 6.5 * u), rgba(232, 193, 90, 0.55), centres);
    Stamp::fill(painter, dot, QColor::fromRgbF(1, 1, 1, 0.3f), dotCentres);
}

} // namespace PaperPainter
