#include "Model/ImageCache.h"

#include "Model/ListCoding.h"
#include "Model/StorageFiles.h"
#include "Platform/FileSystem.h"
#include "Support/Journal.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <new>

ImageCache::ImageCache(std::function<QString()> imagesFolder) : imagesFolder_(std::move(imagesFolder))
{
    images_.setMaxCost(costLimit);
}

std::optional<QString> ImageCache::pathIn(const QString &folder, const QString &name)
{
    if (!ListCoding::isSafePictureName(name))
        return std::nullopt;
    return StorageFiles::pathIn(folder, name);
}

QString ImageCache::thumbnailKey(const QString &name, int maxPixels)
{
    return name + QLatin1Char('#') + QString::number(maxPixels);
}

namespace {

// The picture in bytes, its longer side at most maxPixels when positive (decoded at that size where
// the format allows it; never enlarged). Null when unreadable.
QImage decodeBytes(QByteArray &bytes, int maxPixels)
{
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (maxPixels <= 0)
        return reader.read();
    const QSize size = reader.size();
    const int longer = std::max(size.width(), size.height());
    if (size.isValid() && longer > maxPixels) {
        const double scale = double(maxPixels) / longer;
        reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * scale))),
                                   std::max(1, int(std::lround(size.height() * scale)))));
    }
    QImage image = reader.read();
    if (!image.isNull() && std::max(image.width(), image.height()) > maxPixels)
        image = image.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

// A picture of the images folder, as decodeBytes makes it. Runs on workers too: a file too big to
// hold fails its allocation here, as an unreadable picture, instead of throwing to the caller.
QImage ImageCache::decodeIn(const QString &folder, const QString &name, int maxPixels)
{
    try {
        const std::optional<QString> path = pathIn(folder, name);
        std::optional<QByteArray> bytes = path ? FileSystem::readRegular(*path) : std::nullopt;
        return bytes ? decodeBytes(*bytes, maxPixels) : QImage();
    } catch (const std::bad_alloc &) {
        Journal::note([&] { return QStringLiteral("image trop grande pour être lue : ") + name; });
        return {};
    }
}

void ImageCache::store(const QString &key, const QImage &image, qint64 cost)
{
    // The cache owns the copy and may delete it at once; callers keep their own.
    images_.insert(key, new QImage(image), qsizetype(cost));
}

std::optional<QImage> ImageCache::image(const QString &name)
{
    if (const QImage *cached = images_.object(name))
        return *cached;
    if (missing_.contains(name))
        return std::nullopt;
    const QImage image = decode(name, 0);
    if (image.isNull()) {
        missing_.insert(name);
        return std::nullopt;
    }
    store(name, image, cost(image));
    return image;
}

std::optional<QImage> ImageCache::cachedThumbnail(const QString &name, int maxPixels)
{
    if (const QImage *cached = images_.object(thumbnailKey(name, maxPixels)))
        return *cached;
    return std::nullopt;
}

std::function<QImage()> ImageCache::thumbnailReader(const QString &name, int maxPixels) const
{
    return [folder = imagesFolder_(), name, maxPixels] {
        return maxPixels > 0 ? decodeIn(folder, name, maxPixels) : QImage();
    };
}

void ImageCache::insertThumbnail(const QString &name, int maxPixels, QImage image)
{
    if (image.isNull()) {
        missing_.insert(name);
        return;
    }
    image.setDevicePixelRatio(1);
    store(thumbnailKey(name, maxPixels), image, qint64(image.bytesPerLine()) * image.height());
}

std::function<QImage()> ImageCache::imageReader(const QString &name) const
{
    return [folder = imagesFolder_(), name] { return decodeIn(folder, name, 0); };
}

void ImageCache::insertRead(const QString &name, const QImage &image)
{
    if (image.isNull()) {
        missing_.insert(name);
        return;
    }
    insert(name, image);
}

qint64 ImageCache::cost(const QImage &image)
{
    if (image.isNull())
        return 0;
    const qint64 pixels = qint64(image.width()) * image.height();
    const QSizeF points = image.deviceIndependentSize();
    const auto area = qint64(points.width() * points.height());
    return 4 * std::max(pixels, area);
}

void ImageCache::insert(const QString &name, const QImage &image)
{
    missing_.remove(name);
    store(name, image, cost(image));
}
