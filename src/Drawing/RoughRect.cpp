/*
 * Computes an uneven seven-cornered outline inside a rectangle. The corners come from a seeded
 * generator, and the path joins them in order, so the same rectangle and seed reproduce the same
 * shape.
 */
#include "Drawing/RoughRect.h"

#include "Support/SeededRandom.h"

#include <algorithm>

namespace RoughRect {

std::array<QPointF, 7> corners(const QRectF &rect, std::uint64_t seed)
{
    SeededRandom random(seed + 7);
    // The jitter follows the shorter side, so a long scrap is not cut deeper than a short one: 40
    // by 30 gives j = 2.7.
    const double j = 0.09 * std::min(rect.width(), rect.height());
    auto d = [&random, j] { return j * random.unit(); };
    const double midX = rect.center().x();
    const double midY = rect.center().y();
    // Each coordinate is drawn in its own statement: x strictly before y.
    std::array<QPointF, 7> points;
    double x = rect.left() + d();
    points[0] = {x, rect.top() + d()};
    // The top middle corner is the one that may move to either side, by up to j. The corners run
    // clockwise from the top left, and the bottom edge has no middle corner.
    x = midX + (2 * random.unit() - 1) * j;
    points[1] = {x, rect.top() + 0.5 * d()};
    x = rect.right() - d();
    points[2] = {x, rect.top() + d()};
    points[3] = {rect.right() - 0.5 * d(), midY};
    x = rect.right() - d();
    points[4] = {x, rect.bottom() - d()};
    x = rect.left() + d();
    points[5] = {x, rect.bottom() - d()};
    points[6] = {rect.left() + 0.5 * d(), midY};
    return points;
}

QPainterPath path(const QRectF &rect, std::uint64_t seed)
{
    const std::array<QPointF, 7> points = corners(rect, seed);
    QPainterPath outline(points[0]);
    for (std::size_t k = 1; k < points.size(); ++k)
        outline.lineTo(points[k]);
    outline.closeSubpath();
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

} // namespace RoughRect
