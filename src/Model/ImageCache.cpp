#include "Model/ImageCache.h"

#include "Import/PngStream.h"
#include "Model/ListCoding.h"
#include "Model/StorageFiles.h"
#include "Platform/FileSystem.h"
#include "Support/Journal.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

namespace {

std::atomic<int> guiThreadDecodes{0};

// Larger sides than any screen shows a gift at.
constexpr double largestShownSide = 8192;

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Each side of size at most bound's, never enlarged.
QSize within(QSize size, QSize bound)
{
    return {std::min(size.width(), bound.width()), std::min(size.height(), bound.height())};
}

// The longer side at most maxPixels, the picture's own proportions kept.
QSize previewBound(QSize size, int maxPixels)
{
    const int longer = std::max(size.width(), size.height());
    if (!size.isValid() || longer <= maxPixels)
        return size;
    const double scale = double(maxPixels) / longer;
    return {std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale)))};
}

// In the formats the smooth scaler and the painter work in, without a conversion of their own.
QImage inScalerFormat(QImage image)
{
    if (image.isNull())
        return image;
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    return image;
}

} // namespace

QSize ImageCache::Fit::of(QSize upright) const
{
    if (!upright.isValid())
        return upright;
    if (box.isValid())
        return within(upright, box);
    if (longer > 0)
        return previewBound(upright, longer);
    return upright;
}

// The picture in bytes at fit's size, scaled as it is decoded where the format allows (JPEG reads at a
// fraction of its size); null when unreadable.
QImage ImageCache::decodeBytes(QByteArray &bytes, const Fit &fit)
{
    // A PNG's text is none of the picture: libpng would make room for each chunk of it, however long it says.
    if (PngStream::isPng(bytes))
        bytes = PngStream::withoutText(bytes);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // Scaled as stored, turned upright afterwards.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    const QSize shown = fit.of(upright);
    if (stored.isValid() && shown != upright)
        reader.setScaledSize(turned ? shown.transposed() : shown);
    QImage image = reader.read();
    // A format that tells no size before decoding.
    if (!image.isNull() && fit.of(image.size()) != image.size())
        image = image.scaled(fit.of(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

ImageCache::ImageCache(Parts parts, QObject *parent)
    : QObject(parent), imagesFolder_(std::move(parts.imagesFolder)), read_(std::move(parts.read))
{
    images_.setMaxCost(costLimit);
}

int ImageCache::decodesOnGuiThread()
{
    return guiThreadDecodes.load();
}

void ImageCache::setShownScale(double pixelsPerPoint)
{
    if (std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0)
        shownScale_ = pixelsPerPoint;
}

QSize ImageCache::shownPixels(const WishItem &gift) const
{
    const double wide = gift.width * shownScale_;
    const double high = gift.width / std::max(0.05, gift.imageAspect) * shownScale_;
    const auto side = [](double v) { return std::isfinite(v) ? int(std::clamp(std::ceil(v), 1.0, largestShownSide)) : 1; };
    return {side(wide), side(high)};
}

QString ImageCache::thumbnailKey(const QString &name, int maxPixels)
{
    return name + QLatin1Char('#') + QString::number(maxPixels);
}

// A picture of the images folder: within bound (a valid one), else whole; in the scaler's formats when
// asked. Runs on workers: a file too big to hold fails its allocation here, as an unreadable picture,
// instead of throwing to the caller. A decode on the GUI thread is counted and journaled.
QImage ImageCache::decodeIn(const QString &folder, const QString &name, const Fit &fit, bool scalerFormat)
{
    if (onGuiThread()) {
        ++guiThreadDecodes;
        Journal::note([&] { return QStringLiteral("image lue sur le fil de l'interface : ") + name; });
    }
    try {
        std::optional<QByteArray> bytes;
        if (ListCoding::isSafePictureName(name))
            bytes = FileSystem::readRegular(StorageFiles::pathIn(folder, name));
        if (!bytes)
            return {};
        QImage image = decodeBytes(*bytes, fit);
        return scalerFormat ? inScalerFormat(std::move(image)) : image;
    } catch (const std::bad_alloc &) {
        Journal::note([&] { return QStringLiteral("image trop grande pour être lue : ") + name; });
        return {};
    }
}

bool ImageCache::Entry::covers(QSize needed) const
{
    if (fresh)
        return true;
    const bool wide = image.width() >= needed.width() || (box.isValid() && image.width() < box.width());
    const bool high = image.height() >= needed.height() || (box.isValid() && image.height() < box.height());
    return wide && high;
}

bool ImageCache::Entry::whole() const
{
    return fresh || (box.isValid() && image.width() < box.width() && image.height() < box.height());
}

const ImageCache::Entry *ImageCache::find(const QString &key) const
{
    if (const auto kept = kept_.constFind(key); kept != kept_.cend())
        return &*kept;
    return images_.object(key);
}

ImageCache::Entry *ImageCache::find(const QString &key)
{
    if (const auto kept = kept_.find(key); kept != kept_.end())
        return &*kept;
    return images_.object(key);
}

void ImageCache::store(const QString &key, Entry entry, qint64 cost)
{
    if (keptNames_.contains(key)) {
        images_.remove(key);
        kept_.insert(key, std::move(entry));
        return;
    }
    // The cache owns the copy and may delete it at once.
    images_.insert(key, new Entry(std::move(entry)), qsizetype(cost));
}

void ImageCache::keep(const QSet<QString> &names)
{
    // The new sheet's pictures first, before the former ones, going back under the limit, push any out.
    for (const QString &name : names) {
        if (kept_.contains(name))
            continue;
        if (Entry *cached = images_.take(name)) {
            kept_.insert(name, std::move(*cached));
            delete cached;
        }
    }
    keptNames_ = names;
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (names.contains(it.key())) {
            ++it;
            continue;
        }
        const qint64 entryCost = cost(it->image);
        images_.insert(it.key(), new Entry(std::move(*it)), qsizetype(entryCost));
        it = kept_.erase(it);
    }
}

QImage ImageCache::held(const QString &name) const
{
    const Entry *entry = find(name);
    return entry ? entry->image : QImage();
}

QImage ImageCache::whole(const QString &name) const
{
    const Entry *entry = find(name);
    return entry && entry->whole() ? entry->image : QImage();
}

bool ImageCache::contains(const QString &key) const
{
    return find(key) != nullptr;
}

bool ImageCache::holds(const WishItem &gift) const
{
    const Entry *entry = find(gift.imageFile);
    return entry && entry->covers(shownPixels(gift));
}

void ImageCache::want(const WishItem &gift)
{
    const QString &name = gift.imageFile;
    if (!read_ || missing_.contains(name))
        return;
    const QSize needed = shownPixels(gift);
    const Entry *entry = find(name);
    const bool covered = holds(gift);
    // A fresh cut-out at its whole size is made smaller on the workers; anything else is kept.
    const bool farLarger = entry && entry->fresh
        && qint64(entry->image.width()) * entry->image.height() > 2 * qint64(needed.width()) * needed.height();
    if (covered && !farLarger)
        return;
    if (const auto asked = asked_.constFind(name);
        asked != asked_.cend() && asked->width() >= needed.width() && asked->height() >= needed.height())
        return;
    asked_.insert(name, needed);
    std::function<QImage()> reader = imageReader(gift);
    if (covered) {
        reader = [image = entry->image, needed] {
            return inScalerFormat(image.scaled(within(image.size(), needed), Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation));
        };
    }
    read_({std::move(reader)}, this, [this, name, needed](const QList<QImage> &pictures) {
        arrived(name, needed, pictures.value(0));
    });
}

void ImageCache::arrived(const QString &name, QSize asked, const QImage &image)
{
    if (asked_.value(name) == asked)
        asked_.remove(name);
    Entry *entry = find(name);
    if (image.isNull()) {
        // Missing even when a smaller copy is held (it stays shown): not asked again at each show.
        missing_.insert(name);
        emit pictureArrived(name);
        return;
    }
    // The same size again, or a larger copy come in meanwhile (two gifts of one picture at two sizes, a
    // list's arrival): what is held stays, now known to be as large as that box gives; the asker is told.
    if (entry && !entry->fresh && entry->image.width() >= image.width() && entry->image.height() >= image.height()) {
        if (entry->image.size() == image.size())
            entry->box = asked;
        emit pictureArrived(name);
        return;
    }
    store(name, Entry{image, asked, false}, cost(image));
    emit pictureArrived(name);
}

std::function<QImage()> ImageCache::imageReader(const WishItem &gift) const
{
    return [folder = imagesFolder_(), name = gift.imageFile, bound = shownPixels(gift)] {
        return decodeIn(folder, name, Fit{bound, 0}, true);
    };
}

std::function<QImage()> ImageCache::fullReader(const QString &name) const
{
    return [folder = imagesFolder_(), name] { return decodeIn(folder, name, Fit{}, false); };
}

std::optional<QImage> ImageCache::cachedThumbnail(const QString &name, int maxPixels) const
{
    if (const Entry *cached = find(thumbnailKey(name, maxPixels)))
        return cached->image;
    return std::nullopt;
}

std::function<QImage()> ImageCache::thumbnailReader(const QString &name, int maxPixels) const
{
    return [folder = imagesFolder_(), name, maxPixels] {
        return maxPixels > 0 ? decodeIn(folder, name, Fit{QSize(), maxPixels}, false) : QImage();
    };
}

void ImageCache::insertThumbnail(const QString &name, int maxPixels, QImage image)
{
    if (image.isNull()) {
        missing_.insert(name);
        return;
    }
    image.setDevicePixelRatio(1);
    const qint64 bytes = qint64(image.bytesPerLine()) * image.height();
    store(thumbnailKey(name, maxPixels), Entry{std::move(image), QSize(), false}, bytes);
}

void ImageCache::insertRead(const QString &name, const QImage &image)
{
    if (image.isNull()) {
        missing_.insert(name);
        return;
    }
    missing_.remove(name);
    store(name, Entry{image, QSize(), false}, cost(image));
}

void ImageCache::insert(const QString &name, const QImage &image)
{
    missing_.remove(name);
    store(name, Entry{image, QSize(), true}, cost(image));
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
