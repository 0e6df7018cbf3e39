#include "Drawing/CutOutline.h"

#include "Drawing/CutGeometry.h"
#include "Drawing/CutoutPiece.h"
#include "Drawing/PainterKit.h"

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace CutOutline {

namespace {

constexpr qsizetype budget = 16 * 1024 * 1024;
// Steps of a device pixel the outline is placed by.
constexpr double steps = 8;
// The largest side of an image made, in its own pixels.
constexpr double largestSide = 4096;

enum class Kind { shadow, edge };

struct Key {
    Kind kind = Kind::shadow;
    std::vector<Point> points;
    std::array<double, 9> numbers{}; // frame, edge width and opacity, blur, the transform's linear part
    int stepX = 0;
    int stepY = 0;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    size_t points = 0;
    for (const Point &p : key.points)
        points = ::qHashMulti(points, p.x, p.y);
    return ::qHashMulti(seed, int(key.kind), points, ::qHashRange(key.numbers.begin(), key.numbers.end()),
                        key.stepX, key.stepY);
}

// An image kept, its top-left corner in device pixels from the whole pixel of the transform's
// translation, each of its pixels `factor` device pixels wide.
struct Kept {
    QImage image;
    QPoint topLeft;
    int factor = 1;
};

struct Store {
    QMutex mutex;
    QCache<Key, Kept> kept{budget};
};

Store &store()
{
    static Store shared;
    return shared;
}

// The painter's transform as the outline is made under: its linear part and the eighths of a pixel
// beyond the whole pixel (anchor) of its translation.
struct Placing {
    QTransform placed;
    QPoint anchor;
    int stepX = 0;
    int stepY = 0;
};

std::optional<Placing> placing(const QTransform &device)
{
    const double x = std::floor(device.dx() * steps);
    const double y = std::floor(device.dy() * steps);
    if (device.type() == QTransform::TxProject || !(std::abs(x) < 1e9 && std::abs(y) < 1e9))
        return std::nullopt;
    Placing p;
    p.anchor = QPoint(int(std::floor(x / steps)), int(std::floor(y / steps)));
    p.stepX = int(x - p.anchor.x() * steps);
    p.stepY = int(y - p.anchor.y() * steps);
    p.placed = QTransform(device.m11(), device.m12(), device.m21(), device.m22(), p.stepX / steps, p.stepY / steps);
    return p;
}

int floorTo(int value, int factor)
{
    return value >= 0 ? value / factor * factor : -((-value + factor - 1) / factor) * factor;
}

// An empty image over the outline's reach (grown by margin device pixels) at 1 / factor of the
// resolution, its painter under placed; none when beyond the largest side.
std::optional<Kept> canvas(const QPainterPath &cut, double edgeWidth, const QTransform &placed, int margin, int factor,
                           QImage::Format format)
{
    const double reach = edgeWidth * 10 / 2; // miter joins reach at most limit × half the width
    const QRectF bounds = placed.mapRect(cut.boundingRect().adjusted(-reach, -reach, reach, reach));
    QRect area = bounds.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    area.setTopLeft(QPoint(floorTo(area.left(), factor), floorTo(area.top(), factor)));
    const double wide = std::ceil(double(area.width()) / factor);
    const double high = std::ceil(double(area.height()) / factor);
    if (!(wide >= 1 && high >= 1 && wide <= largestSide && high <= largestSide))
        return std::nullopt;
    Kept kept{QImage(int(wide), int(high), format), area.topLeft(), factor};
    if (kept.image.isNull())
        return std::nullopt;
    kept.image.fill(0);
    return kept;
}

QTransform canvasTransform(const QTransform &placed, const Kept &kept)
{
    return placed * QTransform::fromTranslate(-kept.topLeft.x(), -kept.topLeft.y())
        * QTransform::fromScale(1.0 / kept.factor, 1.0 / kept.factor);
}

// The outline filled and its edge stroked into an alpha image, blurred by sigma device pixels.
std::optional<Kept> shadowMask(const QPainterPath &cut, double edgeWidth, double edgeAlpha, const QTransform &placed,
                               double sigma)
{
    const int factor = sigma >= 4 ? 4 : sigma >= 1 ? 2 : 1;
    std::optional<Kept> mask =
        canvas(cut, edgeWidth, placed, int(std::ceil(3 * sigma)) + factor, factor, QImage::Format_Alpha8);
    if (!mask)
        return std::nullopt;
    {
        QPainter p(&mask->image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(canvasTransform(placed, *mask));
        p.fillPath(cut, Qt::black);
        if (edgeAlpha > 0)
            p.strokePath(cut, PainterKit::pen(QColor::fromRgbF(0, 0, 0, float(edgeAlpha)), edgeWidth));
    }
    Layer::blurAlpha(mask->image, sigma / factor);
    return mask;
}

// The edge stroked opaque white at the device's resolution.
std::optional<Kept> edgeImage(const QPainterPath &cut, double edgeWidth, const QTransform &placed)
{
    std::optional<Kept> edge = canvas(cut, edgeWidth, placed, 1, 1, QImage::Format_ARGB32_Premultiplied);
    if (!edge)
        return std::nullopt;
    QPainter p(&edge->image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(canvasTransform(placed, *edge));
    p.strokePath(cut, PainterKit::pen(Qt::white, edgeWidth));
    return edge;
}

// The image kept under key, made by make when there is none (and kept when asked).
std::optional<Kept> keptOrMade(const Key &key, const std::function<std::optional<Kept>()> &make, bool keep)
{
    Store &kept = store();
    {
        QMutexLocker lock(&kept.mutex);
        if (const Kept *found = kept.kept.object(key))
            return *found;
    }
    std::optional<Kept> made = make();
    if (made && keep) {
        QMutexLocker lock(&kept.mutex);
        kept.kept.insert(key, new Kept(*made), std::max<qsizetype>(1, made->image.sizeInBytes()));
    }
    return made;
}

// Puts kept down with its corner at that device point (smoothly when it is not at whole pixels).
void put(QPainter &painter, const QImage &image, const Kept &kept, QPointF corner, double opacity)
{
    const QRectF target(corner, QSizeF(image.size()) * kept.factor);
    PainterKit::Saved saved(painter);
    const QTransform toDevice = painter.worldTransform().inverted() * painter.deviceTransform();
    painter.setWorldTransform(toDevice.inverted());
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, kept.factor > 1 || corner != QPointF(corner.toPoint()));
    painter.drawImage(target, image);
}

// The alpha image in the shadow's colour: as it is for black, tinted otherwise.
QImage coloured(const QImage &alpha, const QColor &colour)
{
    if (colour.red() == 0 && colour.green() == 0 && colour.blue() == 0)
        return alpha;
    QImage tinted(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    QPainter p(&tinted);
    p.drawImage(0, 0, alpha);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(tinted.rect(), QColor(colour.red(), colour.green(), colour.blue()));
    return tinted;
}

bool finite(const std::array<double, 9> &numbers)
{
    return std::all_of(numbers.begin(), numbers.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

void paintShadow(QPainter &painter, const std::vector<Point> &points, QSizeF frame, double s, double edge,
                 const Layer::Shadow &shadow, bool keep)
{
    const QTransform &device = painter.deviceTransform();
    const std::optional<Placing> at = placing(device);
    if (!at || !PainterKit::drawable(frame) || !(shadow.color.alpha() > 0))
        return;
    const QSizeF scale = PainterKit::deviceScale(painter);
    // The shadow's radius reads as about two standard deviations.
    const double sigma = std::max(0.0, shadow.radius) * std::sqrt(scale.width() * scale.height()) / 2;
    const double edgeWidth = CutoutPiece::edgeWidth(s);
    const double edgeAlpha = 0.92 * std::clamp(edge, 0.0, 1.0);
    const Key key{Kind::shadow, points,
                  {frame.width(), frame.height(), edgeWidth, edgeAlpha, sigma, device.m11(), device.m12(),
                   device.m21(), device.m22()},
                  at->stepX, at->stepY};
    if (!finite(key.numbers))
        return;
    const std::optional<Kept> mask = keptOrMade(
        key,
        [&] {
            return shadowMask(CutoutShape::path(points, QRectF(QPointF(), frame)), edgeWidth, edgeAlpha, at->placed,
                              sigma);
        },
        keep);
    if (!mask)
        return;
    const QPointF offset = device.map(shadow.offset) - device.map(QPointF());
    put(painter, coloured(mask->image, shadow.color), *mask, QPointF(at->anchor + mask->topLeft) + offset,
        shadow.color.alphaF());
}

void paintEdge(QPainter &painter, const std::vector<Point> &points, QSizeF frame, double s, double opacity, bool keep)
{
    const std::optional<Placing> at = placing(painter.deviceTransform());
    if (!at || !PainterKit::drawable(frame) || !(opacity > 0))
        return;
    const QTransform &device = painter.deviceTransform();
    const double edgeWidth = CutoutPiece::edgeWidth(s);
    const Key key{Kind::edge, points,
                  {frame.width(), frame.height(), edgeWidth, 0, 0, device.m11(), device.m12(), device.m21(),
                   device.m22()},
                  at->stepX, at->stepY};
    if (!finite(key.numbers))
        return;
    const std::optional<Kept> edge = keptOrMade(
        key, [&] { return edgeImage(CutoutShape::path(points, QRectF(QPointF(), frame)), edgeWidth, at->placed); },
        keep);
    if (edge)
        put(painter, edge->image, *edge, QPointF(at->anchor + edge->topLeft), opacity);
}

qsizetype keptBytes()
{
    QMutexLocker lock(&store().mutex);
    return store().kept.totalCost();
}

} // namespace CutOutline
