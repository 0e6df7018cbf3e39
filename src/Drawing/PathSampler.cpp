#include "Drawing/PathSampler.h"

#include <QLineF>
#include <QPolygonF>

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

// The end point of a non-empty trimmed path.
std::optional<QPointF> endOf(const QPainterPath &path)
{
    if (path.elementCount() == 0)
        return std::nullopt;
    return path.currentPosition();
}

} // namespace

QPainterPath trimmed(const QPainterPath &path, double fraction)
{
    QPainterPath result;
    if (!(fraction > 0) || path.elementCount() == 0)
        return result;
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    const double total = lengthOf(polygons);
    if (!(total > 0) || !std::isfinite(total)) {
        result.moveTo(path.elementAt(0));
        return result;
    }
    double left = std::min(fraction, 1.0) * total;
    for (const QPolygonF &polygon : polygons) {
        if (polygon.isEmpty())
            continue;
        result.moveTo(polygon.front());
        for (qsizetype i = 1; i < polygon.size(); ++i) {
            const QLineF side(polygon[i - 1], polygon[i]);
            const double length = side.length();
            if (length >= left) {
                result.lineTo(length > 0 ? side.pointAt(left / length) : side.p2());
                return result;
            }
            result.lineTo(side.p2());
            left -= length;
        }
    }
    return result;
}

Pose pose(const QPainterPath &path, double t)
{
    const double at = std::isfinite(t) ? std::clamp(t, 0.002, 1.0) : 0.002;
    const double before = std::max(at - 0.03, 0.0);
    const std::optional<QPointF> end = endOf(trimmed(path, at));
    if (!end)
        return {};
    const QPointF previous = endOf(trimmed(path, before)).value_or(*end);
    if (previous.x() == end->x() && previous.y() == end->y())
        return {*end, 0};
    return {*end, std::atan2(end->y() - previous.y(), end->x() - previous.x())};
}

} // namespace PathSampler
