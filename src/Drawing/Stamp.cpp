/*
 * Fills one shape at many places by one of two routes. A raster painter that at most moves and
 * scales gets copies of pre-rendered images; other painters, and shapes over 256 device pixels,
 * get one path holding the shape at each place. The images live in a shared cache keyed by the
 * shape's hash, the colour and the scale, and are rendered when an offset is first asked for. The
 * cache owns them, so fill holds its mutex from the lookup to the last copy drawn.
 */
#include "Drawing/Stamp.h"

#include "Drawing/PainterKit.h"

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPaintEngine>
#include <QPainter>

#include <array>
#include <cmath>

namespace Stamp {

namespace {

constexpr int steps = 4; // offsets per device pixel

void fillAsOnePath(QPainter &painter, const QPainterPath &shape, const QColor &colour, const std::vector<QPointF> &places)
{
    QPainterPath all;
    all.setFillRule(Qt::WindingFill);
    for (const QPointF &p : places)
        all.addPath(shape.translated(p));
    painter.fillPath(all, colour);
}

// The shape in device pixels, rendered at one sub-pixel offset into a small image whose top-left
// corner lies at `corner` device pixels from the shape's origin.
struct Sprites {
    QPainterPath deviceShape;
    QPoint corner;
    QSize size;
    QColor colour;
    // Indexed as fy * steps + fx; an image stays null until at first needs it.
    std::array<QImage, steps * steps> images;

    // fx and fy must lie in 0…3. The reference stays good as long as the cache keeps this entry,
    // so the store's mutex must still be held while it is used.
    const QImage &at(int fx, int fy)
    {
        QImage &image = images[std::size_t(fy * steps + fx)];
        if (image.isNull()) {
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // Puts device pixel `corner` at the image's own (0, 0), then shifts by the fraction:
            // fx = 3 moves the shape right by 0.75.
            p.translate(double(fx) / steps - corner.x(), double(fy) / steps - corner.y());
            p.fillPath(deviceShape, colour);
        }
        return image;
    }
};

// The same marks come back at every paint (tape specks, dots, stars): their sprites are kept.
struct Key {
    std::size_t shape = 0;
    QRgb colour = 0;
    double sx = 0;
    double sy = 0;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return ::qHashMulti(seed, key.shape, key.colour, key.sx, key.sy);
}

// Chains type and coordinates in element order. The fill rule is left out because spritesFor sets
// every cached shape to winding.
std::size_t shapeHash(const QPainterPath &shape)
{
    std::size_t h = 0;
    for (int i = 0; i < shape.elementCount(); ++i) {
        const QPainterPath::Element e = shape.elementAt(i);
        h = ::qHashMulti(h, int(e.type), e.x, e.y);
    }
    return h;
}

struct Store {
    QMutex mutex;
    // Entries are inserted at the default cost of 1, so 64 sets of sprites fit before the least
    // recently used are deleted.
    QCache<Key, Sprites> sprites{64};
};

Store &store()
{
    static Store shared;
    return shared;
}

// The caller must hold the store's mutex. The result belongs to the cache, and a later insert may
// delete it.
Sprites *spritesFor(const QPainterPath &shape, const QColor &colour, double sx, double sy)
{
    Store &s = store();
    const Key key{shapeHash(shape), colour.rgba(), sx, sy};
    if (Sprites *kept = s.sprites.object(key))
        return kept;
    auto *made = new Sprites;
    made->deviceShape = QTransform::fromScale(sx, sy).map(shape);
    made->deviceShape.setFillRule(Qt::WindingFill);
    const QRectF bounds = made->deviceShape.boundingRect();
    // A pixel or more is spare on every side, for antialiasing and the shift of up to 0.75. Bounds
    // from -2.3 to 2.3 give a corner of -4 and a size of 3 + 2 + 4 = 9.
    made->corner = QPoint(int(std::floor(bounds.left())) - 1, int(std::floor(bounds.top())) - 1);
    made->size = QSize(int(std::ceil(bounds.right())) + 2 - made->corner.x(),
                       int(std::ceil(bounds.bottom())) + 2 - made->corner.y());
    made->colour = colour;
    s.sprites.insert(key, made);
    return made;
}

} // namespace

void fill(QPainter &painter, const QPainterPath &shape, const QColor &colour, const std::vector<QPointF> &places)
{
    if (places.empty())
        return;
    const QTransform device = painter.deviceTransform();
    if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster ||
        device.type() > QTransform::TxScale) {
        fillAsOnePath(painter, shape, colour, places);
        return;
    }
    // A shape too large for sprites gains nothing from them.
    const QRectF extent = QTransform::fromScale(device.m11(), device.m22()).mapRect(shape.boundingRect());
    if (extent.width() > 256 || extent.height() > 256) {
        fillAsOnePath(painter, shape, colour, places);
        return;
    }
    QMutexLocker lock(&store().mutex);
    Sprites &sprites = *spritesFor(shape, colour, device.m11(), device.m22());
    // Draw in device pixels: the painter's logical unit becomes one pixel, its origin the device's.
    const QTransform toDevice = painter.worldTransform().inverted() * device;
    PainterKit::Saved saved(painter);
    // toDevice is what the painter applies after its world transform; its inverse cancels that, so
    // images land on whole device pixels without being resampled.
    painter.setWorldTransform(toDevice.inverted());
    for (const QPointF &place : places) {
        const QPointF d = device.map(place);
        const double qx = std::round(d.x() * steps);
        const double qy = std::round(d.y() * steps);
        // Leaves out places whose conversion to integers would be undefined or overflow.
        if (!std::isfinite(qx) || !std::isfinite(qy) || std::abs(qx) > 1e9 || std::abs(qy) > 1e9)
            continue;
        // Floor, not truncation, keeps the fraction in 0…3 left of the origin too: -0.3 rounds to
        // -1 quarter, giving pixel -1 and fx = 3; 10.3 rounds to 41 quarters, giving pixel 10 and
        // fx = 1.
        const long long ix = static_cast<long long>(std::floor(qx / steps));
        const long long iy = static_cast<long long>(std::floor(qy / steps));
        const int fx = int(static_cast<long long>(qx) - ix * steps);
        const int fy = int(static_cast<long long>(qy) - iy * steps);
        painter.drawImage(QPointF(double(ix + sprites.corner.x()), double(iy + sprites.corner.y())), sprites.at(fx, fy));
    }
}

} // namespace Stamp
