/*
 * Walks the strip clockwise from the top edge, drawing one seeded random number per side point, so
 * the order of the draws is part of the shape.
 */
#include "Drawing/TapeShape.h"

#include "Support/SeededRandom.h"

#include <algorithm>

namespace TapeShape {

QPainterPath path(std::uint64_t seed, const QRectF &rect)
{
    const double h = rect.height();
    const double t = h / 4;
    // A 100 × 20 strip gives min(4.4, 8) = 4.4; the width term keeps short strips from being eaten
    // by their ends.
    const double d = std::min(0.22 * h, 0.08 * rect.width());
    SeededRandom random(seed);
    // Teeth reach within 0.3 d of the side, notches cut 0.65 d to d deep.
    auto depth = [&](int k) { return k % 2 == 1 ? 0.3 * random.unit() * d : (0.65 + 0.35 * random.unit()) * d; };
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    outline.moveTo(rect.left() + d, rect.top());
    outline.lineTo(rect.right() - d, rect.top());
    // Odd k are teeth, even k notches; k = 8 lands on the bottom edge.
    for (int k = 1; k <= 8; ++k) {
        const double inset = depth(k);
        outline.lineTo(rect.right() - inset, rect.top() + k * t / 2);
    }
    outline.lineTo(rect.left() + d, rect.bottom());
    for (int k = 1; k <= 8; ++k) {
        const double inset = depth(k);
        outline.lineTo(rect.left() + inset, rect.bottom() - k * t / 2);
    }
    outline.closeSubpath();
    return outline;
}

} // namespace TapeShape
