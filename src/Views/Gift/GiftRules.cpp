/*
 * Turns pointer, knob and pinch measurements into a gift's position, width and rotation, and
 * decides when a gift reacts. knobLive and PinchAccumulator::live give the values shown during a
 * gesture; pinchEnd gives the final ones for both gestures, since knobEnd passes through it. The
 * accumulator holds the only running state and needs begin before each new pinch. Non-finite
 * translations, factors and turns are dropped before they are applied.
 */
#include "Views/Gift/GiftRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace GiftRules {

bool startsMove(QPointF press, QPointF now)
{
    return std::hypot(now.x() - press.x(), now.y() - press.y()) >= moveThreshold;
}

Point moveEnd(Point centre, QPointF translation, double s)
{
    double x = centre.x, y = centre.y;
    // At s = 0.5 a translation of 10 view points moves the centre by 20 sheet points. The clamp
    // below runs even when the translation is skipped.
    if (std::isfinite(s) && s > 0 && std::isfinite(translation.x()) && std::isfinite(translation.y())) {
        x += translation.x() / s;
        y += translation.y() / s;
    }
    return {std::clamp(x, minX, maxX), std::clamp(y, minY, maxY)};
}

namespace {

double clampedWidth(double width)
{
    // std::clamp lets NaN through, so a non-finite width is replaced by 0 first and ends as
    // minWidth, 56.
    return std::isfinite(width) ? std::clamp(width, minWidth, maxWidth) : std::clamp(0.0, minWidth, maxWidth);
}

double finiteOr(std::optional<double> value, double fallback)
{
    return value && std::isfinite(*value) ? *value : fallback;
}

} // namespace

Fit pinchEnd(double width, double rotation, std::optional<double> magnification, std::optional<double> degrees)
{
    return {clampedWidth(width * finiteOr(magnification, 1)), rotation + finiteOr(degrees, 0)};
}

KnobStart knobStart(QPointF start, QPointF centre)
{
    const QPointF u = start - centre;
    // The floor of 1 keeps knobLive from dividing by zero when the drag begins on the centre
    // itself.
    return {std::atan2(u.y(), u.x()), std::max(1.0, std::hypot(u.x(), u.y()))};
}

Live knobLive(const KnobStart &start, QPointF current, QPointF centre)
{
    const QPointF u = current - centre;
    double a = std::atan2(u.y(), u.x()) - start.angle;
    // atan2 jumps by a full turn at ±π: from 170 to −170 degrees the difference is −340, and
    // adding 360 gives the real turn of 20.
    if (a > std::numbers::pi)
        a -= 2 * std::numbers::pi;
    else if (a < -std::numbers::pi)
        a += 2 * std::numbers::pi;
    return {std::max(std::hypot(u.x(), u.y()) / start.distance, 0.25), a * 180 / std::numbers::pi};
}

Fit knobEnd(double width, double rotation, const Live &live)
{
    return pinchEnd(width, rotation, live.scale, live.rotation);
}

bool settled(bool arrived, bool cutting, bool taped)
{
    return arrived && !cutting && taped;
}

bool takesHits(bool arrived, bool cutting, bool taped, bool fresh, bool crumpling)
{
    return !crumpling && (settled(arrived, cutting, taped) || !fresh);
}

double totalScale(bool arrived, bool dragging, bool hovering, bool settled, double liveScale)
{
    const double a = arrived ? 1 : 1.18;
    const double b = dragging ? 1.06 : (hovering && settled ? 1.015 : 1);
    return a * b * liveScale;
}

void PinchAccumulator::begin()
{
    *this = {};
}

void PinchAccumulator::zoom(double delta)
{
    if (!std::isfinite(delta))
        return;
    m_zoom += delta;
    // The flag latches: a total that reached 0.01 and came back to 0 still counts, as a
    // magnification of 1.
    m_zoomed = m_zoomed || std::abs(m_zoom) >= minimumScaleDelta;
}

void PinchAccumulator::rotate(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    m_rotation += degrees;
    m_rotated = m_rotated || std::abs(m_rotation) >= minimumDegrees;
}

Live PinchAccumulator::live() const
{
    return {magnification().value_or(1), rotation().value_or(0)};
}

} // namespace GiftRules
