#include "Drawing/PaperPainter.h"

#include "Drawing/PainterKit.h"
#include "Drawing/PaperLook.h"
#include "Drawing/Stamp.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace PaperPainter {

namespace {

void drawPattern(QPainter &painter, PaperStyle style, QSizeF size, double u)
{
    switch (style) {
    case PaperStyle::seyes:
        drawSeyes(painter, size, u);
        break;
    case PaperStyle::kraft:
        drawKraft(painter, size, u);
        break;
    case PaperStyle::journal:
        drawJournal(painter, size, u);
        break;
    case PaperStyle::sapin:
        drawGiftWrap(painter, size, u);
        break;
    }
}

// The grain as a shade: black with alpha 1 − g. Over the opaque sheet, this shade in normal mode at
// opacity a gives d · (1 − a (1 − g)), exactly what multiplying by the grey grain g at opacity a
// gives, at a fraction of the cost (Qt's multiply has no fast path) and on every device, PDF
// included, which ignores blend modes.
const QImage &shadeTile()
{
    static const QImage shade = [] {
        const QImage &grey = PainterKit::grainTile();
        QImage tile(grey.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < grey.height(); ++y) {
            const auto *src = reinterpret_cast<const QRgb *>(grey.constScanLine(y));
            auto *dst = reinterpret_cast<QRgb *>(tile.scanLine(y));
            for (int x = 0; x < grey.width(); ++x)
                dst[x] = qRgba(0, 0, 0, 255 - qGray(src[x]));
        }
        return tile;
    }();
    return shade;
}

// The rings around the holes, stamped: four small shapes blend far faster as copies.
void strokeHoles(QPainter &painter, QSizeF size, double u)
{
    const double r = holeRadius(size);
    QPainterPath circle;
    circle.addEllipse(QPointF(), r, r);
    QPainterPathStroker stroker(PainterKit::pen(Qt::black, std::max(0.6, 0.9 * u)));
    const QPainterPath ring = stroker.createStroke(circle);
    const std::array<QPointF, 4> centres = holeCenters(size);
    Stamp::fill(painter, ring, QColor::fromRgbF(0, 0, 0, 0.22f), {centres.begin(), centres.end()});
}

} // namespace

// The outline stroked 0.7 wide with miter joins, put down as its straight sides (rectangles that
// meet without overlapping, on Qt's fast paths) and, with a fold, the short stroke round the cut.
void strokeOutline(QPainter &painter, QSizeF size, double fold)
{
    const QColor colour = QColor::fromRgbF(0, 0, 0, 0.1f);
    const double width = 0.7;
    const double half = width / 2;
    const double w = size.width();
    const double h = size.height();
    const bool folded = fold > 0 && std::isfinite(fold);
    // The sides stop this far before the cut; the stroke round the cut starts there.
    const double rightEnd = folded ? h - fold - width : h - half;
    const double bottomEnd = folded ? w - fold - width : w + half;
    PainterKit::fillRects(painter, {QRectF(-half, -half, w + width, width), QRectF(-half, h - half, bottomEnd + half, width)},
                          colour);
    PainterKit::fillColumns(painter, {QRectF(-half, half, width, h - width)}, colour);
    PainterKit::fillColumns(painter, {QRectF(w - half, half, width, rightEnd - half)}, colour);
    if (!folded)
        return;
    QPainterPath cut;
    cut.moveTo(w, rightEnd);
    cut.lineTo(w, h - fold);
    cut.lineTo(w - fold, h);
    cut.lineTo(bottomEnd, h);
    painter.strokePath(cut, PainterKit::pen(colour, width));
}

void drawGrain(QPainter &painter, PaperStyle style, QSizeF size, double u)
{
    PainterKit::Saved saved(painter);
    painter.setOpacity(painter.opacity() * PaperLook::grainOpacity(style));
    PainterKit::fillTiled(painter, QRectF(QPointF(), size), shadeTile(), std::max(0.3, 0.55 * u));
}

void drawSheen(QPainter &painter, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    // The first colour holds inside the start radius 0.15 w, the last beyond the end radius 1.15 w.
    QRadialGradient sheen(QPointF(0.42 * w, 0.32 * h), 1.15 * w);
    const QColor white = QColor::fromRgbF(1, 1, 1, 0.1f);
    sheen.setColorAt(0, white);
    sheen.setColorAt(0.15 / 1.15, white);
    sheen.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.07f));
    painter.fillRect(QRectF(QPointF(), size), sheen);
}

QPainterPath outlinePath(QSizeF size, double fold)
{
    const double w = size.width();
    const double h = size.height();
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(w, 0);
    if (fold > 0 && std::isfinite(fold)) {
        path.lineTo(w, h - fold);
        path.lineTo(w - fold, h);
    } else {
        path.lineTo(w, h);
    }
    path.lineTo(0, h);
    path.closeSubpath();
    return path;
}

QPainterPath sheetPath(PaperStyle style, QSizeF size, double fold)
{
    QPainterPath path = PainterKit::evenOdd(outlinePath(size, fold));
    if (style == PaperStyle::seyes) {
        const double r = holeRadius(size);
        for (const QPointF &c : holeCenters(size))
            path.addEllipse(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
    }
    return path;
}

std::array<QPointF, 4> holeCenters(QSizeF size)
{
    const double x = 26 * size.width() / 600;
    const double h = size.height();
    return {QPointF(x, 0.17 * h), QPointF(x, 0.39 * h), QPointF(x, 0.61 * h), QPointF(x, 0.83 * h)};
}

double holeRadius(QSizeF size)
{
    return 8.5 * size.width() / 600;
}

QPainterPath star(QPointF center, double radius)
{
    QPainterPath path;
    for (int k = 0; k < 10; ++k) {
        const double angle = (-90.0 + 36.0 * k) * std::numbers::pi / 180.0;
        const double r = k % 2 == 0 ? radius : 0.45 * radius;
        const QPointF p(center.x() + r * std::cos(angle), center.y() + r * std::sin(angle));
        if (k == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

void paint(QPainter &painter, PaperStyle style, QSizeF size, double fold)
{
    if (!PainterKit::drawable(size))
        return;
    const double u = size.width() / 600;
    const QPainterPath sheet = sheetPath(style, size, fold);
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(sheet, PaperLook::baseColor(style).toQColor());
    {
        PainterKit::Saved clipped(painter);
        painter.setClipPath(sheet, Qt::IntersectClip);
        drawPattern(painter, style, size, u);
        drawGrain(painter, style, size, u);
        drawSheen(painter, size);
    }
    if (style == PaperStyle::seyes)
        strokeHoles(painter, size, u);
    strokeOutline(painter, size, fold);
}

} // namespace PaperPainter
