/*
 * Paints the folded corner with its shadow. shadow turns a hover amount into the shadow that the
 * caller hands to paint, and shadowReach gives the margins to allow around the square for it.
 */
#include "Drawing/FoldFlapPainter.h"

#include "Drawing/FoldFlapShape.h"
#include "Drawing/PainterKit.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace FoldFlapPainter {

namespace {

constexpr double restOpacity = 0.22, hoverOpacity = 0.35;
constexpr double restRadius = 2.5, hoverRadius = 4;
const QPointF shadowOffset(-1.5, -1.5);

} // namespace

Layer::Shadow shadow(double hover)
{
    const double t = std::isfinite(hover) ? std::clamp(hover, 0.0, 1.0) : 0.0;
    // Half hover gives opacity 0.285 and, below, radius 3.25.
    const double opacity = restOpacity + (hoverOpacity - restOpacity) * t;
    return {QColor::fromRgbF(0, 0, 0, float(opacity)), restRadius + (hoverRadius - restRadius) * t,
            shadowOffset};
}

QMarginsF shadowReach()
{
    // Taken from the largest radius, so the margins hold at every hover amount: 1.5 × 4 = 6 right
    // and bottom, and 7.5 left and top, where the negative offset pushes the shadow.
    const double margin = std::ceil(1.5 * hoverRadius);
    return QMarginsF(margin - shadowOffset.x(), margin - shadowOffset.y(), margin, margin);
}

void paint(QPainter &painter, const QRectF &square, const QColor &back, const Layer::Shadow &shadow)
{
    if (!PainterKit::drawable(square.size()))
        return;
    const QPainterPath flap = FoldFlapShape::path(square);
    Layer::paint(painter, square, 1, shadow, [&](QPainter &p) {
        // Three even stops from the top-left corner to (0.6, 0.6) of the square.
        QLinearGradient light(square.topLeft(), square.topLeft() + QPointF(0.6 * square.width(),
                                                                           0.6 * square.height()));
        QColor faded = back;
        faded.setAlphaF(back.alphaF() * 0.85f);
        light.setColorAt(0, faded);
        light.setColorAt(0.5, back);
        // A linear gradient keeps its last colour past its end, so the rest of the flap towards
        // the bottom right stays this near-white.
        light.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.9f));
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(flap, light);
        p.strokePath(flap, PainterKit::pen(QColor::fromRgbF(0, 0, 0, 0.08f), 0.5));
    });
}

} // namespace FoldFlapPainter
