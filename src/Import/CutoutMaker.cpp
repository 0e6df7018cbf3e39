/*
 * Turns a picture into a bounded sRGB bitmap, a scissor polygon and a saved file. prepare does the
 * work on a pool thread and cutRoughly on the caller's; both go through run, which turns
 * exceptions into a Failure. process redraws the picture, then seeks the subject's points in its
 * transparency, next in the masks, and falls back to a rough rectangle. The file is written last,
 * so a failure before that leaves none behind. Outlines are fractions of the grid they were read
 * from, so a mask need not have the bitmap's size.
 */
#include "Import/CutoutMaker.h"

#include "Import/MaskChoice.h"
#include "Platform/SubjectMasker.h"
#include "Support/FutureHandOff.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFuture>
#include <QImageWriter>
#include <QMetaObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

namespace CutoutMaker {

namespace {

constexpr int minSide = 8;
constexpr double maxSide = 1400;
constexpr int opaqueAlpha = 250; // alpha 250…255 counts as opaque
constexpr std::uint8_t insideAlpha = 40;

struct Bitmap {
    QImage image;
    bool transparent = false;
    std::optional<ScissorPath::Polygon> points;
};

[[noreturn]] void fail(Failure::Kind kind, const QString &message = {})
{
    throw Failure{kind, message, 0};
}

int scaledSide(int side, double k)
{
    // The floor applies to each side alone, so a very thin picture loses its proportions: 2800 ×
    // 10 at k = 0.5 becomes 1400 × 8, not 1400 × 5.
    return static_cast<int>(std::max<long>(minSide, std::lround(side * k)));
}

QImage inSrgb(const QImage &picture)
{
    const QColorSpace space = picture.colorSpace();
    // A picture without a valid colour space is taken as sRGB already and keeps its pixel values.
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return picture;
    QImage converted = picture.convertedToColorSpace(QColorSpace::SRgb);
    // A failed conversion gets a second try from ARGB32. If that fails too, the null image goes
    // back to normalize, which reports it as unreadable.
    if (converted.isNull())
        converted = picture.convertToFormat(QImage::Format_ARGB32).convertedToColorSpace(QColorSpace::SRgb);
    return converted;
}

// Redraws into a bounded sRGB bitmap and reads its transparency.
Bitmap normalize(const QImage &picture)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w < minSide || h < minSide)
        fail(Failure::Kind::tooSmall);
    // Capped at 1 so small pictures are never enlarged; 4200 × 2100 gives k = 1/3 and a 1400 × 700
    // bitmap.
    const double k = std::min(1.0, maxSide / std::max(w, h));
    const int newWidth = scaledSide(w, k);
    const int newHeight = scaledSide(h, k);

    QImage source = inSrgb(picture);
    if (source.isNull())
        fail(Failure::Kind::unreadable);
    if (newWidth != w || newHeight != h)
        source = source.scaled(newWidth, newHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // This format stores four bytes per pixel in the order R, G, B, A, which is why the alpha
    // reads below start at offset 3 and step by 4.
    QImage image = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull() || image.width() != newWidth || image.height() != newHeight)
        fail(Failure::Kind::unreadable);
    image.setColorSpace(QColorSpace::SRgb);

    Bitmap b;
    // The original picture is asked, because the redrawn bitmap has an alpha channel whatever came
    // in.
    if (picture.hasAlphaChannel()) {
        const std::uint8_t *bits = image.constBits();
        const qsizetype bytesPerRow = image.bytesPerLine();
        qint64 n = 0;
        for (int y = 0; y < newHeight; ++y) {
            const std::uint8_t *row = bits + y * bytesPerRow;
            for (int x = 0; x < newWidth; ++x)
                n += row[4 * x + 3] < opaqueAlpha;
        }
        b.transparent = n > 0;
        // One pixel below opaqueAlpha is enough for transparent, but an outline needs more than a
        // twentieth of them: over 6000 in a 400 × 300 bitmap. With fewer, points stays empty and
        // the maskers are asked.
        if (n > static_cast<qint64>(newWidth) * newHeight / 20)
            b.points = outline(bits + 3, newWidth, newHeight, bytesPerRow, 4, insideAlpha);
    }
    b.image = std::move(image);
    return b;
}

// A masker's answer, none when it throws or hands back fewer bytes than its size.
std::optional<SubjectMasker::Mask> checked(const std::function<std::optional<SubjectMasker::Mask>()> &ask)
{
    std::optional<SubjectMasker::Mask> mask;
    try {
        mask = ask();
    } catch (...) {
        return std::nullopt;
    }
    // Both sides are known to be positive before the casts, and the product is taken in size_t so
    // it cannot overflow int. outline reads that many bytes without a length check of its own.
    if (!mask || mask->width <= 0 || mask->height <= 0 ||
        mask->bytes.size() < static_cast<std::size_t>(mask->width) * static_cast<std::size_t>(mask->height))
        return std::nullopt;
    return mask;
}

std::optional<SubjectMasker::Mask> maskBy(const SubjectMasker *masker, const QImage &image)
{
    if (!masker)
        return std::nullopt;
    return checked([&] { return masker->mask(image); });
}

std::optional<SubjectMasker::Mask> onPlainGroundBy(const SubjectMasker *masker, const QImage &image)
{
    if (!masker)
        return std::nullopt;
    return checked([&] { return masker->maskOnPlainGround(image); });
}

// The learned mask's subject when MaskChoice keeps it, or the thing it belongs to on a plain ground; else
// the classical cut's.
std::optional<ScissorPath::Polygon> subjectPoints(const QImage &image, const Tools &tools)
{
    std::optional<SubjectMasker::Mask> mask = maskBy(tools.learned.get(), image);
    if (mask)
        mask = MaskChoice::subject(*mask);
    if (mask) {
        // When the plain-ground mask is missing, the learned subject stands as it is.
        if (const std::optional<SubjectMasker::Mask> ground = onPlainGroundBy(tools.masker.get(), image))
            mask = MaskChoice::thing(*mask, *ground);
    } else {
        mask = maskBy(tools.masker.get(), image);
    }
    if (!mask)
        return std::nullopt;
    // Mask rows are packed, one byte per cell, and with threshold 0 each non-zero byte counts as
    // inside.
    return outline(mask->bytes.data(), mask->width, mask->height, mask->width, 1, 0);
}

QByteArray encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return bytes;
}

// Writes the cut-out's picture; a refusal of the disk keeps its errno, so the person is told the cause.
QString save(const QByteArray &bytes, const QString &extension, const Tools &tools)
{
    try {
        if (!tools.saveImage)
            fail(Failure::Kind::writeError);
        return tools.saveImage(bytes, extension);
    } catch (const Failure &) {
        throw;
    } catch (const std::system_error &e) {
        // Has to stand before the std::exception handler: that is a base class, and catching it
        // first would lose the errno value.
        throw Failure{Failure::Kind::writeError, QString::fromUtf8(e.what()), e.code().value()};
    } catch (const std::exception &e) {
        fail(Failure::Kind::writeError, QString::fromUtf8(e.what()));
    }
}

Prepared process(const QImage &picture, const Tools &tools)
{
    Bitmap b = normalize(picture);
    const double width = b.image.width();
    const double height = b.image.height();
    // Drawn once, so aroundSubject and the fallback rectangle work from the same seed.
    const std::uint64_t seed = tools.seed ? tools.seed() : QRandomGenerator::system()->generate64();

    std::optional<ScissorPath::Polygon> points = std::move(b.points);
    if (!points)
        points = subjectPoints(b.image, tools);

    std::optional<ScissorPath::Polygon> polygon;
    if (points) {
        // Fractions become bitmap pixels, the unit of the width and height passed along: (0.5,
        // 0.25) in 1400 × 700 becomes (700, 175).
        for (ScissorPath::Point &p : *points)
            p = {p.x * width, p.y * height};
        polygon = ScissorPath::aroundSubject(*points, width, height, seed);
    }
    if (!polygon)
        polygon = ScissorPath::roughRectangle(width, height, seed);

    const QString extension = b.transparent ? QStringLiteral("png") : QStringLiteral("jpg");
    // JPEG has no alpha channel, so the bitmap is first reduced to RGB888; -1 leaves the PNG
    // writer at its default quality.
    const QByteArray bytes = b.transparent
                                 ? encode(b.image, "png", -1)
                                 : encode(b.image.convertToFormat(QImage::Format_RGB888), "jpeg", 90);
    if (bytes.isEmpty())
        fail(Failure::Kind::encoding);

    // Braces evaluate left to right, so the save runs before anything is moved out; width and
    // height were copied earlier and do not depend on b.image.
    return {save(bytes, extension, tools), std::move(b.image), width / height, std::move(*polygon)};
}

Outcome run(const QImage &picture, const Tools &tools)
{
    try {
        return process(picture, tools);
    } catch (const Failure &failure) {
        return failure;
    } catch (...) {
        // Out of memory while redrawing or encoding.
        return Failure{Failure::Kind::unreadable, {}, 0};
    }
}

// What a worker needs, handed over under a lock that race detectors can see (they cannot see the
// thread pool's own); the task itself carries only the pointer.
struct Job {
    QImage picture;
    Tools tools;
};

std::mutex &handOver()
{
    static std::mutex lock;
    return lock;
}

} // namespace

Prepare preparer(ImageSaver saveImage, std::shared_ptr<const SubjectMasker> learned,
                 std::shared_ptr<const SubjectMasker> masker, QThreadPool &workers)
{
    return [saveImage = std::move(saveImage), learned = std::move(learned), masker = std::move(masker),
            pool = &workers](const QImage &picture, QObject *context, std::function<void(const Outcome &)> done) {
        // Each call copies the saver and the maskers into new Tools, so the function returned can
        // be used repeatedly. The empty seed means the system's random numbers.
        prepare(picture, Tools{saveImage, learned, masker, {}, pool}, context, std::move(done));
    };
}

Outcome cutRoughly(const QImage &picture, const ImageSaver &saveImage)
{
    if (picture.isNull())
        return Failure{Failure::Kind::unreadable, {}, 0};
    return run(picture, Tools{saveImage, nullptr, nullptr, {}, nullptr});
}

void prepare(const QImage &picture, Tools tools, QObject *context, std::function<void(const Outcome &)> done)
{
    if (picture.isNull()) {
        QMetaObject::invokeMethod(
            context,
            [done = std::move(done)] {
                done(Failure{Failure::Kind::unreadable, {}, 0});
            },
            Qt::QueuedConnection);
        return;
    }
    // The outcome always comes from the event loop, never from inside this call.
    QThreadPool *workers = tools.workers;
    Job *job = nullptr;
    {
        const std::lock_guard lock(handOver());
        job = new Job{picture, std::move(tools)};
    }
    FutureHandOff::whenFinished(QtConcurrent::run(workers, [job] {
                                    // Nothing is guarded between these two calls; taking the lock
                                    // that prepare held while filling the job is what makes its
                                    // contents visible to this thread.
                                    handOver().lock();
                                    handOver().unlock();
                                    // The worker owns the job from here and frees it on leaving,
                                    // whatever run returns.
                                    const std::unique_ptr<Job> owned(job);
                                    return run(owned->picture, owned->tools);
                                }),
                                context, [done = std::move(done)](const Outcome &outcome) { done(outcome); });
}

std::optional<ScissorPath::Polygon> outline(const std::uint8_t *first, int width, int height,
                                            qsizetype bytesPerRow, int bytesPerPixel, std::uint8_t threshold)
{
    if (!first || width <= 0 || height <= 0)
        return std::nullopt;
    const int longer = std::max(width, height);
    // Large grids are sampled, not read whole: a longer side of 1400 gives step 7 and 200 samples,
    // while anything under 360 is read cell by cell.
    const int step = longer < 180 ? 1 : longer / 180;
    const double w = width;
    const double h = height;

    ScissorPath::Polygon points;
    qint64 inside = 0;
    for (int y = 0; y < height; y += step) {
        const std::uint8_t *row = first + y * bytesPerRow;
        int firstX = -1;
        int lastX = -1;
        for (int x = 0; x < width; x += step) {
            if (row[static_cast<qsizetype>(x) * bytesPerPixel] > threshold) {
                ++inside;
                if (firstX < 0)
                    firstX = x;
                lastX = x;
            }
        }
        // Only the first and last inside samples of a row count, so holes and gaps between them
        // are bridged.
        if (firstX < 0)
            continue;
        // A sample stands for a whole step, so the span reaches past it but stops at the edge:
        // width 1000, step 7 and lastX 994 give 1000, not 1001.
        const int x2 = std::min(width, lastX + step);
        const int y2 = std::min(height, y + step);
        // The four corners of the row's span, listed row by row and not as a path around the
        // shape.
        points.push_back({firstX / w, y / h});
        points.push_back({x2 / w, y / h});
        points.push_back({firstX / w, y2 / h});
        points.push_back({x2 / w, y2 / h});
    }
    const qint64 cells = static_cast<qint64>((width + step - 1) / step) * ((height + step - 1) / step);
    // A 1400 × 700 grid has 200 × 100 = 20000 cells and needs at least 101 inside. Below 200 cells
    // the quotient is 0, so a single inside cell is enough and an empty grid still gives none.
    if (cells / 200 >= inside || points.size() < 3)
        return std::nullopt;
    return points;
}

} // namespace CutoutMaker
