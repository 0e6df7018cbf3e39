/*
 * Keeps rendered layers with their shadows between repaints, so that unchanged content is put down
 * again without being drawn. Cache::paint places the layer, splits the device translation into
 * whole pixels and a fraction, and looks up a key holding the fraction but not the whole pixels,
 * so a layer moved by whole pixels is still found. Opacity is left out of the key too, because it
 * is applied only when the images are put down. Layers that are cut, or that get no key, are
 * rendered afresh and not kept.
 */
#include "Drawing/Layer.h"

#include "Drawing/LayerSteps.h"

#include <QCache>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace Layer {

using namespace Steps;

namespace {

// Steps of a device pixel in which kept layers are placed.
constexpr double anchorSteps = 1024;

// The device transform's translation in whole pixels and in steps within the pixel.
struct Anchor {
    QPoint whole;
    qint64 stepX = 0;
    qint64 stepY = 0;
};

// The negated comparisons also turn away NaN, and the 1e9 bound keeps the whole pixels within an
// int.
std::optional<Anchor> anchorOf(const QTransform &device)
{
    if (device.type() == QTransform::TxProject || !(std::abs(device.dx()) < 1e9) || !(std::abs(device.dy()) < 1e9))
        return std::nullopt;
    const qint64 x = std::llround(device.dx() * anchorSteps);
    const qint64 y = std::llround(device.dy() * anchorSteps);
    const auto steps = static_cast<qint64>(anchorSteps);
    // Integer division truncates towards zero, so negatives are rounded down by hand and the steps
    // stay in 0 to 1023. A translation of -0.25 gives x = -256, whole pixel -1 and step 768.
    const qint64 wholeX = x >= 0 ? x / steps : -((-x + steps - 1) / steps);
    const qint64 wholeY = y >= 0 ? y / steps : -((-y + steps - 1) / steps);
    return Anchor{QPoint(int(wholeX), int(wholeY)), x - wholeX * steps, y - wholeY * steps};
}

struct Key {
    QByteArray content;
    std::array<double, 11> numbers{}; // bounds, shadow radius and offset, the transform's linear part
    quint64 colour = 0;
    qint64 stepX = 0;
    qint64 stepY = 0;
    int hints = 0;
    int dpi = 0; // the device's, which fonts are sized for
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return qHashMulti(seed, key.content, qHashRange(key.numbers.begin(), key.numbers.end()), key.colour, key.stepX,
                      key.stepY, key.hints, key.dpi);
}

std::optional<Key> keyOf(const QPainter &painter, const QByteArray &content, const QRectF &bounds,
                         const std::optional<Shadow> &shadow, const Anchor &anchor)
{
    const QTransform &t = painter.deviceTransform();
    const Shadow s = shadow ? *shadow : Shadow{};
    Key key{content,
            {bounds.x(), bounds.y(), bounds.width(), bounds.height(), s.radius, s.offset.x(), s.offset.y(), t.m11(),
             t.m12(), t.m21(), t.m22()},
            shadow ? quint64(s.color.rgba64()) : 0,
            anchor.stepX,
            anchor.stepY,
            int(painter.renderHints()),
            painter.device() ? painter.device()->logicalDpiY() : 0};
    // NaN is unequal to itself, so a key holding one could never be found again.
    const bool finite = std::all_of(key.numbers.begin(), key.numbers.end(), [](double v) { return std::isfinite(v); });
    return finite ? std::optional<Key>(key) : std::nullopt;
}

// A kept layer, its top-left corner relative to the whole pixels of the transform's translation.
struct Entry {
    Rendered rendered;
    QPoint topLeft;
    QPointF offset;
};

} // namespace

struct Cache::Store {
    QMutex mutex;
    QCache<Key, Entry> kept;
};

Cache::Cache(qsizetype maxBytes) : store_(std::make_unique<Store>())
{
    store_->kept.setMaxCost(maxBytes);
}

Cache::~Cache() = default;

qsizetype Cache::bytes() const
{
    QMutexLocker lock(&store_->mutex);
    return store_->kept.totalCost();
}

// The content itself is not compared: contentKey has to change whenever the content would draw
// differently. The content must not paint through this same cache, since the mutex is held while
// it renders and is not recursive.
void Cache::paint(QPainter &painter, const QByteArray &contentKey, const QRectF &bounds, double opacity,
                  const std::optional<Shadow> &shadow, const Content &content)
{
    if (!drawable(bounds, opacity))
        return;
    const Placement placement = place(painter, bounds, shadow);
    if (placement.area.isEmpty())
        return;
    const std::optional<Anchor> anchor = anchorOf(painter.deviceTransform());
    const std::optional<Key> key = anchor ? keyOf(painter, contentKey, bounds, shadow, *anchor) : std::nullopt;
    // A cut layer holds only the part that shows here, which would be incomplete at another
    // position.
    if (!placement.whole || !key) {
        put(painter, render(painter, placement, shadow, content), placement.area.topLeft(), placement.offset, opacity);
        return;
    }
    Entry entry;
    {
        QMutexLocker lock(&store_->mutex);
        if (const Entry *kept = store_->kept.object(*key)) {
            // Copied under the lock, because the cache owns the kept entry and another thread's
            // insert may evict it. The QImage copies share their pixels.
            entry = *kept;
        } else {
            // With the area at (110, 40) and whole pixels (100, 30), (10, 10) is stored; at whole
            // pixels (107, 30) the layer then lands at (117, 40).
            entry = Entry{render(painter, placement, shadow, content), placement.area.topLeft() - anchor->whole,
                          placement.offset};
            const qsizetype cost = entry.rendered.layer.sizeInBytes() + entry.rendered.shadow.sizeInBytes();
            // QCache takes ownership and deletes an entry at once if its cost exceeds the maximum,
            // so the local copy is the one painted.
            store_->kept.insert(*key, new Entry(entry), cost);
        }
    }
    put(painter, entry.rendered, entry.topLeft + anchor->whole, entry.offset, opacity);
}

} // namespace Layer
