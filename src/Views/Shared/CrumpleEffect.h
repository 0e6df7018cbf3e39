#pragma once

#include <QPointF>
#include <QTransform>

class QGraphicsItem;

// How a piece crumples away at amount a (0 intact, 1 gone): scaled by 1 − 0.85·a and turned by
// 220·a degrees about its centre, faded to 1 − a and blurred by 2·a; all linear in a.
namespace CrumpleEffect {

struct Amounts {
    double scale = 1;
    double rotation = 0; // degrees, clockwise with y down
    double opacity = 1;
    double blur = 0;     // radius in points
    bool operator==(const Amounts &) const = default;
};

// The amounts at a, taken within 0…1 (anything not finite counts as 0).
Amounts at(double amount);

// The piece's own scale and rotation about its centre, followed by the crumple's about the same
// centre, as one item transform.
QTransform compose(QPointF centre, double ownScale, double ownRotation, double amount);

// Installs a blur of radius 2·a on the item while a > 0 and takes it away at 0. The blur keeps the
// item's alpha, so its edges fade. It takes the item's one effect slot.
void applyBlur(QGraphicsItem &item, double amount);

} // namespace CrumpleEffect
