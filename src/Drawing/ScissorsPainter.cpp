#include "Drawing/ScissorsPainter.h"

#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace ScissorsPainter {

namespace {

const QColor handleRed(215, 38, 61);

QColor grey(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

// One blade and its handle, drawn from the pivot; side +1 for the first blade, −1 for its mirror.
void blade(QPainter &painter, double L, double side)
{
    QPainterPath outline;
    outline.moveTo(-0.08 * L, 0);
    outline.quadTo(0.35 * L, side * 0.17 * L, L, 0);
    outline.quadTo(0.4 * L, -side * 0.03 * L, -0.08 * L, 0);
    outline.closeSubpath();
    QLinearGradient steel(0, 0, L, 0.25 * L);
    steel.setColorAt(0, grey(0.97));
    steel.setColorAt(1, grey(0.62));
    painter.fillPath(PainterKit::nonZero(outline), steel);
    painter.strokePath(outline, PainterKit::pen(grey(0.3), 0.6));

    const QPointF end(-0.62 * L, side * 0.16 * L);
    painter.setPen(PainterKit::pen(handleRed, 0.14 * L, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(0, 0), end);
    painter.setPen(PainterKit::pen(handleRed, 0.11 * L));
    painter.drawEllipse(end, 0.2 * L, 0.16 * L);
}

} // namespace

double halfAngle(double openness)
{
    return 3 + 20 * (std::isfinite(openness) ? openness : 0);
}

void draw(QPainter &painter, QSizeF size, double openness)
{
    if (!PainterKit::drawable(size))
        return;
    const double W = size.width();
    const QPointF pivot(0.45 * W, 0.5 * size.height());
    const double L = 0.52 * W;
    const double a = halfAngle(openness);
    const QRectF reach(pivot.x() - 1.1 * L, pivot.y() - 1.1 * L, 2.2 * L, 2.2 * L);
    const Layer::Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.35f), 1.5, QPointF(0.5, 1)};
    Layer::paint(painter, reach, 1, shadow, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        for (const double side : {1.0, -1.0}) {
            PainterKit::Saved saved(p);
            p.translate(pivot);
            p.rotate(-side * a);
            blade(p, L, side);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(grey(0.35));
        p.drawEllipse(pivot, 1.8, 1.8);
    });
}

} // namespace ScissorsPainter
