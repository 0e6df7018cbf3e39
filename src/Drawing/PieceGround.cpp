/*
 * Renders a piece's layers into an image and keeps it in a mutex-guarded cache shared by all
 * threads. at looks for a kept image first; on a miss it scales the picture, has render draw the
 * layers into a new image, stores that and returns it. The lock is held for the lookup and the
 * insertion but not for the rendering, so slow work holds up no other thread.
 */
#include "Drawing/PieceGround.h"

#include "Drawing/PainterKit.h"
#include "Support/Theme.h"

#include <QCache>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>

namespace PieceGround {

namespace {

struct Key {
    // QImage::cacheKey changes when the image is modified, so an edited picture misses its old
    // ground.
    qint64 picture = 0;
    int width = 0;
    int height = 0;
    // The points count besides the pixels because the grain is tiled in points: the same pixels
    // over a different frame show it at another scale.
    double pointsWide = 0;
    double pointsHigh = 0;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return ::qHashMulti(seed, key.picture, key.width, key.height, key.pointsWide, key.pointsHigh);
}

// Cost in kilobytes: about 64 MB of grounds. Larger than 4 megapixels is not kept.
constexpr int budget = 64 * 1024;
// At four bytes a pixel, the largest ground costs 16384 KB, a quarter of the budget.
constexpr qint64 largest = 4 * 1024 * 1024;

struct Store {
    QMutex mutex;
    QCache<Key, QImage> images{budget};
};

Store &store()
{
    static Store shared;
    return shared;
}

} // namespace

void render(QPainter &painter, const QImage &picture, QSizeF size)
{
    const QRectF frame(QPointF(), size);
    PainterKit::Saved saved(painter);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.fillRect(frame, Color::magazinePaper.toQColor());
    painter.drawImage(frame, picture);
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    painter.setOpacity(painter.opacity() * 0.1);
    PainterKit::fillTiled(painter, frame, PainterKit::grainTile(), 1);
}

QImage at(const QImage &picture, QSizeF size, QSize pixels)
{
    // Widening to qint64 before multiplying matters: 65536 by 65536 would overflow an int.
    if (picture.isNull() || pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > largest ||
        !PainterKit::drawable(size))
        return {};
    const Key key{picture.cacheKey(), pixels.width(), pixels.height(), size.width(), size.height()};
    Store &s = store();
    {
        // The image is copied out while the lock is held, because another thread's insertion may
        // delete the cached object afterwards. The copy shares its pixels and stays valid after
        // that.
        QMutexLocker lock(&s.mutex);
        if (const QImage *kept = s.images.object(key))
            return *kept;
    }
    // The picture first scaled smoothly to the pixels: a plain bilinear shrink of a large photo aliases.
    const QImage scaled = picture.size() == pixels
                              ? picture
                              : picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage ground(pixels, QImage::Format_ARGB32_Premultiplied);
    ground.fill(Qt::transparent);
    {
        QPainter p(&ground);
        // render works in points, so the painter is scaled to make the frame fill the image's
        // pixels exactly.
        p.scale(pixels.width() / size.width(), pixels.height() / size.height());
        render(p, scaled, size);
    }
    const int cost = int(std::max<qsizetype>(1, ground.sizeInBytes() / 1024));
    QMutexLocker lock(&s.mutex);
    // The cache takes ownership of the new QImage, which shares its pixels with ground, and drops
    // less recently used entries to make room. If two threads rendered the same key at once, the
    // later insertion replaces the earlier.
    s.images.insert(key, new QImage(ground), cost);
    return ground;
}

void clear()
{
    // Images already returned by at share their pixels with the cache, so they outlive this.
    QMutexLocker lock(&store().mutex);
    store().images.clear();
}

} // namespace PieceGround
