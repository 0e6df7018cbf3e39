/*
 * Finds points and headings at a fraction of a path's length by walking its flattened polygons.
 * measure does the costly flattening and summing once, and the overloads taking a Measured reuse
 * it, while those taking a QPainterPath measure anew on each call. trimmed and pose both go
 * through walk, so a pose's point is where the path trimmed to the same fraction ends.
 */
#include "Drawing/PathSampler.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <optional>

namespace PathSampler {

namespace {

double lengthOf(const QList<QPolygonF> &polygons)
{
    double sum = 0;
    for (const QPolygonF &polygon : polygons)
        for (qsizetype i = 1; i < polygon.size(); ++i)
            sum += QLineF(polygon[i - 1], polygon[i]).length();
    return sum;
}

// Walks the first `fraction` of the length, handing each vertex reached (a new polygon's first
// with start = true) to visit; the last one handed is where the walk ends.
template <typename Visit>
void walk(const Measured &path, double fraction, Visit &&visit)
{
    // Written as a negation so that a NaN fraction stops here too.
    if (!(fraction > 0) || path.empty)
        return;
    // A length of zero, or one that is not finite, can't be divided into fractions, so the
    // starting point stands for the whole path.
    if (!(path.total > 0) || !std::isfinite(path.total)) {
        visit(path.start, true);
        return;
    }
    double left = std::min(fraction, 1.0) * path.total;
    for (const QPolygonF &polygon : path.polygons) {
        if (polygon.isEmpty())
            continue;
        // The jump between two polygons uses up none of the length; only sides count.
        visit(polygon.front(), true);
        for (qsizetype i = 1; i < polygon.size(); ++i) {
            const QLineF side(polygon[i - 1], polygon[i]);
            const double length = side.length();
            // The walk ends on the side that covers what is left. On two sides of 10 with fraction
            // 0.75, left is 15; the first side leaves 5, and the second ends at pointAt(0.5). The
            // length check keeps the division away from zero.
            if (length >= left) {
                visit(length > 0 ? side.pointAt(left / length) : side.p2(), false);
                return;
            }
            visit(side.p2(), false);
            left -= length;
        }
    }
}

// Where the trimmed path ends; nothing when it is empty.
std::optional<QPointF> endAt(const Measured &path, double fraction)
{
    std::optional<QPointF> end;
    walk(path, fraction, [&](QPointF point, bool) { end = point; });
    return end;
}

} // namespace

Measured measure(const QPainterPath &path)
{
    Measured result;
    if (path.elementCount() == 0)
        return result;
    result.empty = false;
    result.start = path.elementAt(0);
    result.polygons = path.toSubpathPolygons();
    result.total = lengthOf(result.polygons);
    return result;
}

QPainterPath trimmed(const Measured &path, double fraction)
{
    QPainterPath result;
    walk(path, fraction, [&](QPointF point, bool start) {
        if (start)
            result.moveTo(point);
        else
            result.lineTo(point);
    });
    return result;
}

QPainterPath trimmed(const QPainterPath &path, double fraction)
{
    return trimmed(measure(path), fraction);
}

Pose pose(const Measured &path, double t)
{
    // The floor keeps the fraction above zero, so walk visits at least one point on any path with
    // elements; a t that is not finite counts as the floor.
    const double at = std::isfinite(t) ? std::clamp(t, 0.002, 1.0) : 0.002;
    const double before = std::max(at - 0.03, 0.0);
    const std::optional<QPointF> end = endAt(path, at);
    if (!end)
        return {};
    // For at up to 0.03, before is 0 and walk visits nothing, so the end stands in for the
    // previous point and the angle is 0.
    const QPointF previous = endAt(path, before).value_or(*end);
    if (previous.x() == end->x() && previous.y() == end->y())
        return {*end, 0};
    // The heading is that of the chord between the two points, for t = 0.5 from 0.47 to 0.5. As y
    // points down, positive angles turn clockwise on screen.
    return {*end, std::atan2(end->y() - previous.y(), end->x() - previous.x())};
}

Pose pose(const QPainterPath &path, double t)
{
    return pose(measure(path), t);
}

} // namespace PathSampler
