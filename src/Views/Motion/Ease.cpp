/*
 * Evaluates the timing curves that animations follow, along with their slopes. Each curve is built
 * once, and value and slope look it up by kind, handling the ends themselves so that a motion
 * starts and stops exactly.
 */
#include "Views/Motion/Ease.h"

#include <QPointF>
#include <algorithm>

namespace {

QEasingCurve bezier(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    curve.valueForProgress(0.5); // the curve prepares itself on first use
    return curve;
}

} // namespace

namespace Ease {

const QEasingCurve &curve(AnimationSpec::Kind kind)
{
    // The statics are made on the first call and live until the program ends, so the returned
    // references stay valid.
    static const QEasingCurve in = bezier(0.42, 0, 1, 1);
    static const QEasingCurve out = bezier(0, 0, 0.58, 1);
    static const QEasingCurve inOut = bezier(0.42, 0, 0.58, 1);
    static const QEasingCurve linear(QEasingCurve::Linear);
    switch (kind) {
    case AnimationSpec::Kind::easeIn:
        return in;
    case AnimationSpec::Kind::easeOut:
        return out;
    case AnimationSpec::Kind::easeInOut:
        return inOut;
    case AnimationSpec::Kind::none:
    case AnimationSpec::Kind::spring:
        break;
    }
    return linear;
}

double value(AnimationSpec::Kind kind, double progress)
{
    // The negated test also sends NaN to 0.
    if (!(progress > 0))
        return 0;
    if (progress >= 1)
        return 1;
    return curve(kind).valueForProgress(progress);
}

double slope(AnimationSpec::Kind kind, double progress)
{
    if (!(progress > 0) || progress >= 1)
        return 0;
    // A central difference, one-sided near the ends.
    constexpr double h = 1e-4;
    const double low = std::max(0.0, progress - h);
    const double high = std::min(1.0, progress + h);
    // Dividing by the real width keeps the ends right: at progress 0.00005 the window runs from 0
    // to 0.00015, not over the full 0.0002.
    return (value(kind, high) - value(kind, low)) / (high - low);
}

} // namespace Ease
