#include "Views/Shared/CrumpleEffect.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsItem>

#include <algorithm>
#include <cmath>

namespace CrumpleEffect {

Amounts at(double amount)
{
    const double a = std::isfinite(amount) ? std::clamp(amount, 0.0, 1.0) : 0.0;
    return {1 - 0.85 * a, 220 * a, 1 - a, 2 * a};
}

QTransform compose(QPointF centre, double ownScale, double ownRotation, double amount)
{
    const Amounts crumple = at(amount);
    // A uniform scale and a turn about the same point commute, so both pairs fold into one of each.
    const double scale = ownScale * crumple.scale;
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(ownRotation + crumple.rotation);
    transform.scale(scale, scale);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

void applyBlur(QGraphicsItem &item, double amount)
{
    const double radius = at(amount).blur;
    auto *blur = dynamic_cast<QGraphicsBlurEffect *>(item.graphicsEffect());
    if (radius <= 0) {
        if (blur)
            item.setGraphicsEffect(nullptr); // deletes it
        return;
    }
    if (!blur) {
        blur = new QGraphicsBlurEffect;
        blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
        item.setGraphicsEffect(blur); // takes it over
    }
    blur->setBlurRadius(radius);
}

} // namespace CrumpleEffect
