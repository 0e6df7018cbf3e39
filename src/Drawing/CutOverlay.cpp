#include "Drawing/CutOverlay.h"

#include "Drawing/CutGeometry.h"
#include "Drawing/PainterKit.h"
#include "Drawing/ScissorsPainter.h"
#include "Import/ScissorPath.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CutOverlay {

double snips(const std::vector<Point> &points, QSizeF size)
{
    ScissorPath::Polygon polygon{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (CutPolygon::usable(points)) {
        polygon.clear();
        for (const Point &p : points)
            polygon.push_back({p.x, p.y});
    }
    const double perimeter = ScissorPath::perimeter(polygon, size.width(), size.height());
    if (!std::isfinite(perimeter))
        return 4;
    return std::max(perimeter / 16, 4.0);
}

double progress(double now, double start, double duration)
{
    const double elapsed = now - start;
    if (std::isnan(elapsed) || std::isnan(duration))
        return 0;
    if (!(duration > 0))
        return elapsed >= 0 ? 1 : 0;
    const double p = elapsed / duration;
    return std::isnan(p) ? 0 : std::clamp(p, 0.0, 1.0);
}

Frame frame(const QPainterPath &path, double snips, double p)
{
    const double at = std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0;
    Frame result;
    result.cut = PathSampler::trimmed(path, at);
    result.pose = PathSampler::pose(path, at);
    result.openness = std::abs(std::sin(std::numbers::pi * snips * at));
    if (!std::isfinite(result.openness))
        result.openness = 0;
    result.showsScissors = at < 1;
    return result;
}

void paint(QPainter &painter, const QPainterPath &path, double snips, double p)
{
    const Frame f = frame(path, snips, p);
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(PainterKit::dashedPen(QColor::fromRgbF(0, 0, 0, 0.45f), 1, {4, 3.5}, 0, Qt::RoundCap));
    painter.drawPath(path);
    if (!f.cut.isEmpty()) {
        painter.setPen(PainterKit::pen(Qt::white, 1.8, Qt::RoundCap));
        painter.drawPath(f.cut);
    }
    if (!f.showsScissors)
        return;
    painter.translate(f.pose.point);
    painter.rotate(f.pose.angle * 180 / std::numbers::pi);
    painter.translate(-scissorsSize.width() / 2, -scissorsSize.height() / 2);
    ScissorsPainter::draw(painter, scissorsSize, f.openness);
}

void paint(QPainter &painter, const std::vector<Point> &points, QSizeF size, double p)
{
    if (!PainterKit::drawable(size))
        return;
    const QPainterPath path = CutoutShape::path(points, QRectF(QPointF(), size));
    paint(painter, path, snips(points, size), p);
}

} // namespace CutOverlay
