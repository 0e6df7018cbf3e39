/*
 * Turns a cut polygon, given in fractions of its frame, into measures and painter paths. One test,
 * usable(), decides for both, so a list it refuses gives the full frame in each. The offcut is
 * built from the piece's own path, which keeps their outlines identical.
 */
#include "Drawing/CutGeometry.h"

#include "Drawing/PainterKit.h"
#include "Import/ScissorPath.h"

#include <algorithm>
#include <cmath>

namespace {

const ScissorPath::Polygon &unitSquare()
{
    static const ScissorPath::Polygon square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    return square;
}

} // namespace

namespace CutPolygon {

bool usable(const std::vector<Point> &points)
{
    return points.size() >= 3 && std::all_of(points.begin(), points.end(), [](const Point &p) {
               return std::isfinite(p.x) && std::isfinite(p.y);
           });
}

} // namespace CutPolygon

CutGeometry::CutGeometry(const std::vector<Point> &points, QSizeF size)
{
    ScissorPath::Polygon polygon;
    if (CutPolygon::usable(points)) {
        polygon.reserve(points.size());
        for (const Point &p : points)
            polygon.push_back({p.x, p.y});
    } else {
        polygon = unitSquare();
    }
    // The polygon is not empty here, since a refused list was replaced by the unit square.
    const ScissorPath::Rect b = ScissorPath::bounds(polygon);
    const double w = size.width();
    const double h = size.height();
    bounds = QRectF(b.x * w, b.y * h, b.width * w, b.height * h);
    // The tape sits over the points within 5 % of the frame below the highest one.
    double sum = 0;
    int count = 0;
    for (const ScissorPath::Point &p : polygon) {
        // With the top at 0.10, a point at 0.12 counts and one at 0.20 does not; counted points at
        // x 0.2 and 0.6 centre the tape at 0.4 of the width.
        if (p.y <= b.y + 0.05) {
            sum += p.x;
            ++count;
        }
    }
    const double mx = count > 0 ? sum / count : 0;
    tapeAnchor = QPointF(mx * w, b.y * h);
}

namespace CutoutShape {

QPainterPath path(const std::vector<Point> &points, const QRectF &rect)
{
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    if (!CutPolygon::usable(points)) {
        shape.addRect(rect);
        return shape;
    }
    auto at = [&](const Point &p) { return QPointF(rect.left() + p.x * rect.width(), rect.top() + p.y * rect.height()); };
    shape.moveTo(at(points.front()));
    for (std::size_t i = 1; i < points.size(); ++i)
        shape.lineTo(at(points[i]));
    shape.closeSubpath();
    return shape;
}

} // namespace CutoutShape

namespace OffcutShape {

QPainterPath path(const std::vector<Point> &points, const QRectF &rect)
{
    QPainterPath shape;
    shape.addRect(rect);
    // For a refused list this adds the same rectangle a second time, so under the even-odd rule
    // nothing of the frame is left.
    shape.addPath(CutoutShape::path(points, rect));
    return PainterKit::evenOdd(shape);
}

} // namespace OffcutShape
