/*
 * Draws one frame of the cutting animation: a dashed guide along the path, a white line over the
 * part already cut, and scissors at the cutting point. Progress goes through frameOf, which turns
 * it into a Frame, and paintFrame draws that from back to front. The paint overloads reuse
 * measured paths and rendered guides from small caches held per thread, while frame and
 * paintAfresh measure anew. A change in frameOf or paintFrame therefore reaches both the cached
 * and the fresh drawing.
 */
#include "Drawing/CutOverlay.h"

#include "Drawing/CutGeometry.h"
#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"
#include "Drawing/ScissorsPainter.h"
#include "Import/ScissorPath.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace CutOverlay {

double snips(const std::vector<Point> &points, QSizeF size)
{
    // The unit square stands in for a list that is no usable polygon, so the count then comes from
    // the frame's own outline.
    ScissorPath::Polygon polygon{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (CutPolygon::usable(points)) {
        polygon.clear();
        for (const Point &p : points)
            polygon.push_back({p.x, p.y});
    }
    const double perimeter = ScissorPath::perimeter(polygon, size.width(), size.height());
    if (!std::isfinite(perimeter))
        return 4;
    // A perimeter of 480 gives 30 snips; one of 40 would give 2.5 and is raised to 4.
    return std::max(perimeter / 16, 4.0);
}

double progress(double now, double start, double duration)
{
    const double elapsed = now - start;
    if (std::isnan(elapsed) || std::isnan(duration))
        return 0;
    // Settled before the division: with a duration of zero or less, progress jumps from 0 to 1 as
    // soon as now reaches start.
    if (!(duration > 0))
        return elapsed >= 0 ? 1 : 0;
    const double p = elapsed / duration;
    return std::isnan(p) ? 0 : std::clamp(p, 0.0, 1.0);
}

namespace {

Frame frameOf(const PathSampler::Measured &path, double snips, double p)
{
    const double at = std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0;
    Frame result;
    result.cut = PathSampler::trimmed(path, at);
    result.pose = PathSampler::pose(path, at);
    // With 30 snips the blades are shut at progress 0, fully open at 1/60 and shut again at 1/30.
    result.openness = std::abs(std::sin(std::numbers::pi * snips * at));
    if (!std::isfinite(result.openness))
        result.openness = 0;
    result.showsScissors = at < 1;
    return result;
}

QPen guidePen()
{
    return PainterKit::dashedPen(QColor::fromRgbF(0, 0, 0, 0.45f), 1, {4, 3.5}, 0, Qt::RoundCap);
}

// The last paths measured on this thread.
const PathSampler::Measured &measured(const QPainterPath &path)
{
    // The oldest entry is dropped first, even if it was just used. Adding one can move the others,
    // so a returned reference holds only until the next call on this thread.
    thread_local std::vector<std::pair<QPainterPath, PathSampler::Measured>> cache;
    for (const auto &[key, value] : cache)
        if (key == path)
            return value;
    if (cache.size() >= 4)
        cache.erase(cache.begin());
    return cache.emplace_back(path, PathSampler::measure(path)).second;
}

// The dashed guide as device pixels, for a path under a device transform whose translation is
// reduced to its fraction of a pixel: put down at whole pixels it matches drawing the path.
struct Guide {
    QPainterPath path;
    QTransform transform;
    QImage image;
    QPoint origin;
};

constexpr qint64 largestGuide = 1500 * 1000;

Guide renderGuide(const QPainterPath &path, const QTransform &transform)
{
    // An oversized guide goes back without an image, and cachedGuide keeps that answer too;
    // paintGuide then strokes the path itself.
    Guide guide{path, transform, {}, {}};
    const QRect pixels = transform.mapRect(path.controlPointRect().adjusted(-2, -2, 2, 2)).toAlignedRect().adjusted(-2, -2, 2, 2);
    if (qint64(pixels.width()) * pixels.height() > largestGuide)
        return guide;
    guide.image = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    guide.image.fill(Qt::transparent);
    guide.origin = pixels.topLeft();
    QPainter p(&guide.image);
    p.setRenderHint(QPainter::Antialiasing);
    // Device pixels first, then the shift that brings the image's top-left corner to (0, 0).
    p.setWorldTransform(transform * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
    p.setPen(guidePen());
    p.drawPath(path);
    return guide;
}

const Guide &cachedGuide(const QPainterPath &path, const QTransform &transform)
{
    thread_local std::vector<Guide> cache;
    for (const Guide &guide : cache)
        if (guide.transform == transform && guide.path == path)
            return guide;
    if (cache.size() >= 2)
        cache.erase(cache.begin());
    return cache.emplace_back(renderGuide(path, transform));
}

bool rasterises(const QPainter &painter)
{
    const QPaintEngine *engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Raster;
}

void paintGuide(QPainter &painter, const QPainterPath &path, bool cached)
{
    const QTransform device = painter.deviceTransform();
    const double wholeX = std::floor(device.dx());
    const double wholeY = std::floor(device.dy());
    // Perspective is excluded because its translation cannot be split off as a plain shift in
    // pixels.
    if (cached && rasterises(painter) && std::isfinite(wholeX) && std::isfinite(wholeY) &&
        device.type() <= QTransform::TxShear) {
        // Translations of 12.25 and 57.25 both leave 0.25, so a guide moved by whole pixels finds
        // the same image again.
        const QTransform fraction = device * QTransform::fromTranslate(-wholeX, -wholeY);
        const Guide &guide = cachedGuide(path, fraction);
        if (!guide.image.isNull()) {
            Layer::drawAtDevice(painter, guide.image, QPointF(guide.origin) + QPointF(wholeX, wholeY), 1);
            return;
        }
    }
    painter.setPen(guidePen());
    painter.drawPath(path);
}

void paintFrame(QPainter &painter, const QPainterPath &path, const Frame &f, bool cached)
{
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    paintGuide(painter, path, cached);
    if (!f.cut.isEmpty()) {
        painter.setPen(PainterKit::pen(Qt::white, 1.8, Qt::RoundCap));
        painter.drawPath(f.cut);
    }
    if (!f.showsScissors)
        return;
    // The glyph meets these steps in reverse: moved back by half its size, turned, then carried to
    // the pose, so it turns about its centre.
    painter.translate(f.pose.point);
    painter.rotate(f.pose.angle * 180 / std::numbers::pi);
    painter.translate(-scissorsSize.width() / 2, -scissorsSize.height() / 2);
    if (cached)
        ScissorsPainter::draw(painter, scissorsSize, f.openness);
    else
        ScissorsPainter::drawAfresh(painter, scissorsSize, f.openness);
}

} // namespace

Frame frame(const QPainterPath &path, double snips, double p)
{
    return frameOf(PathSampler::measure(path), snips, p);
}

void paint(QPainter &painter, const QPainterPath &path, double snips, double p)
{
    paintFrame(painter, path, frameOf(measured(path), snips, p), true);
}

void paintAfresh(QPainter &painter, const QPainterPath &path, double snips, double p)
{
    paintFrame(painter, path, frame(path, snips, p), false);
}

void paint(QPainter &painter, const std::vector<Point> &points, QSizeF size, double p)
{
    if (!PainterKit::drawable(size))
        return;
    // Built anew at each call, yet the caches still match, because they compare paths by content.
    const QPainterPath path = CutoutShape::path(points, QRectF(QPointF(), size));
    paint(painter, path, snips(points, size), p);
}

} // namespace CutOverlay
