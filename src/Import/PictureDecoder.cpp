#include "Import/PictureDecoder.h"

#include "Import/JpegFrame.h"
#include "Import/PngStream.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <libheif/heif.h>
#include <memory>

namespace PictureDecoder {

namespace {

bool tooMany(qint64 pixels, qint64 bytes)
{
    return pixels > std::min(maxDecodeBytes / 4, std::max(freePixels, bytes * pixelsPerByte));
}

bool tooLarge(qint64 width, qint64 height, qint64 bytes)
{
    return width <= 0 || height <= 0 || tooMany(width * height, bytes);
}

// A JPEG that libjpeg reads whole into coefficients first costs them as pixels of 4 bytes would.
bool coefficientsTooMany(const QImageReader &reader, const QByteArray &bytes)
{
    if (reader.format() != "jpeg")
        return false;
    const qint64 held = JpegFrame::wholeCoefficientBytes(bytes);
    return held > 0 && tooMany((held + 3) / 4, bytes.size());
}

// A side scaled down stays at least 8 pixels long (as long as it was, when shorter), so that a thin
// strip is still large enough to be cut out.
QSize fitted(const QSize &size)
{
    const int longer = std::max(size.width(), size.height());
    if (longer <= maxSide)
        return size;
    const double k = static_cast<double>(maxSide) / longer;
    auto scaled = [k](int side) {
        return std::max(std::min(side, 8), static_cast<int>(std::lround(side * k)));
    };
    return {scaled(size.width()), scaled(size.height())};
}

std::optional<QImage> bounded(QImage image)
{
    if (image.isNull())
        return std::nullopt;
    const QSize size = fitted(image.size());
    if (size != image.size())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull())
        return std::nullopt;
    return image;
}

// The formats the sheet takes through Qt's readers, as they are found from the bytes. Qt's other
// readers (MNG, SVG, icons, Netpbm…) are never used: a few bytes of MNG can cost libmng seconds and
// gigabytes that no header announces.
const QByteArrayList &takenFormats()
{
    static const QByteArrayList formats{"png", "jpeg", "gif", "bmp", "webp", "tiff"};
    return formats;
}

bool taken(const QImageReader &reader)
{
    return takenFormats().contains(reader.format());
}

bool isHeif(const QByteArray &head)
{
    const heif_filetype_result kind = heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()),
                                                          static_cast<int>(head.size()));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_yes_unsupported;
}

std::optional<QImage> decodeWithQt(QBuffer *device)
{
    const qint64 bytes = device->size();
    QImageReader reader(device);
    if (!taken(reader) || coefficientsTooMany(reader, device->data()))
        return std::nullopt;
    reader.setAutoTransform(true);
    reader.setAllocationLimit(static_cast<int>(maxDecodeBytes / (1024 * 1024)));
    const QSize size = reader.size();
    if (size.isValid()) {
        if (tooLarge(size.width(), size.height(), bytes))
            return std::nullopt;
        if (fitted(size) != size)
            reader.setScaledSize(fitted(size));
    }
    QImage image;
    if (!reader.read(&image))
        return std::nullopt;
    return bounded(std::move(image));
}

struct HeifFree {
    void operator()(heif_context *c) const { heif_context_free(c); }
    void operator()(const heif_image_handle *h) const { heif_image_handle_release(h); }
    void operator()(const heif_image *i) const { heif_image_release(i); }
    void operator()(heif_decoding_options *o) const { heif_decoding_options_free(o); }
};

// A container read in place from bytes, which must outlive it, and its primary picture.
struct HeifPrimary {
    std::unique_ptr<heif_context, HeifFree> context;
    std::unique_ptr<const heif_image_handle, HeifFree> handle; // released before its context
};

// The longest side of any picture libheif makes, tiles and assembled grids included: a container
// announces its picture's size in one place and may assemble it to another, so the bound is set on
// libheif itself (8192 × 8192 pixels at 4 bytes is the whole of maxDecodeBytes).
constexpr int heifSideLimit = 8192;
static_assert(qint64(heifSideLimit) * heifSideLimit * 4 == maxDecodeBytes);

std::optional<HeifPrimary> openHeif(const QByteArray &bytes)
{
    HeifPrimary primary{std::unique_ptr<heif_context, HeifFree>(heif_context_alloc()), nullptr};
    if (primary.context)
        heif_context_set_maximum_image_size_limit(primary.context.get(), heifSideLimit + 1); // refuses from the limit up
    if (!primary.context ||
        heif_context_read_from_memory_without_copy(primary.context.get(), bytes.constData(),
                                                   static_cast<size_t>(bytes.size()), nullptr)
                .code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *handle = nullptr;
    if (heif_context_get_primary_image_handle(primary.context.get(), &handle).code != heif_error_Ok || !handle)
        return std::nullopt;
    primary.handle.reset(handle);
    return primary;
}

std::optional<QImage> decodeWithHeif(const QByteArray &bytes)
{
    const std::optional<HeifPrimary> primary = openHeif(bytes);
    if (!primary)
        return std::nullopt;
    const heif_image_handle *rawHandle = primary->handle.get();
    if (tooLarge(heif_image_handle_get_width(rawHandle), heif_image_handle_get_height(rawHandle), bytes.size()))
        return std::nullopt;

    const bool alpha = heif_image_handle_has_alpha_channel(rawHandle) != 0;
    const std::unique_ptr<heif_decoding_options, HeifFree> options(heif_decoding_options_alloc());
    if (!options)
        return std::nullopt;
    options->convert_hdr_to_8bit = 1;
    heif_image *rawImage = nullptr;
    if (heif_decode_image(rawHandle, &rawImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get())
                .code != heif_error_Ok ||
        !rawImage)
        return std::nullopt;
    const std::unique_ptr<const heif_image, HeifFree> decoded(rawImage);

    const int channels = alpha ? 4 : 3;
    const int width = heif_image_get_width(rawImage, heif_channel_interleaved);
    const int height = heif_image_get_height(rawImage, heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(rawImage, heif_channel_interleaved, &stride);
    if (!plane || tooLarge(width, height, bytes.size()) || stride < width * channels ||
        heif_image_get_bits_per_pixel(rawImage, heif_channel_interleaved) != 8 * channels)
        return std::nullopt;

    const QImage::Format format = !alpha ? QImage::Format_RGB888
                                  : heif_image_handle_is_premultiplied_alpha(rawHandle)
                                      ? QImage::Format_RGBA8888_Premultiplied
                                      : QImage::Format_RGBA8888;
    QImage image(width, height, format);
    if (image.isNull())
        return std::nullopt;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), plane + static_cast<qsizetype>(y) * stride,
                    static_cast<size_t>(width) * static_cast<size_t>(channels));

    const size_t profileSize = heif_image_handle_get_raw_color_profile_size(rawHandle);
    if (profileSize > 0 && profileSize < 16 * 1024 * 1024) {
        QByteArray profile(static_cast<qsizetype>(profileSize), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(rawHandle, profile.data()).code == heif_error_Ok) {
            const QColorSpace space = QColorSpace::fromIccProfile(profile);
            if (space.isValid())
                image.setColorSpace(space);
        }
    }
    return bounded(std::move(image));
}

// The primary picture's size from the container alone, nothing decoded.
std::optional<QSize> heifSize(const QByteArray &bytes)
{
    const std::optional<HeifPrimary> primary = openHeif(bytes);
    if (!primary)
        return std::nullopt;
    const int width = heif_image_handle_get_width(primary->handle.get());
    const int height = heif_image_handle_get_height(primary->handle.get());
    if (tooLarge(width, height, bytes.size()))
        return std::nullopt;
    return fitted(QSize(width, height));
}

// The bytes Qt's readers are given: a PNG stream without what libpng would read to no use.
QByteArray forQt(const QByteArray &bytes)
{
    return PngStream::isPng(bytes) ? PngStream::withoutText(bytes) : bytes;
}

} // namespace

std::optional<QImage> decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    if (isHeif(bytes.left(64)))
        return decodeWithHeif(bytes);
    QBuffer buffer;
    buffer.setData(forQt(bytes));
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodeWithQt(&buffer);
}

std::optional<QSize> probe(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    if (isHeif(bytes.left(64)))
        return heifSize(bytes);
    QBuffer buffer;
    buffer.setData(forQt(bytes));
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!taken(reader) || !reader.canRead() || coefficientsTooMany(reader, buffer.data()))
        return std::nullopt;
    QSize size = reader.size();
    if (!size.isValid())
        return QSize();
    if (tooLarge(size.width(), size.height(), buffer.size()))
        return std::nullopt;
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        size.transpose();
    return fitted(size);
}

std::optional<QImage> decodeFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    // Read whole and decoded as pasted bytes are: a reader told to seek past the end of a file finds
    // nothing there and makes a picture all the same. A file too big to hold is too big to decode.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxDecodeBytes)
        return std::nullopt;
    return decode(file.readAll());
}

QStringList readableTypes()
{
    QStringList types;
    const QList<QByteArray> installed = QImageReader::supportedImageFormats();
    for (const QByteArray &format : takenFormats()) {
        if (installed.contains(format))
            types << QStringLiteral("image/") + QString::fromLatin1(format);
    }
    if (heif_have_decoder_for_format(heif_compression_HEVC))
        types << QStringLiteral("image/heic") << QStringLiteral("image/heif");
    if (heif_have_decoder_for_format(heif_compression_AV1))
        types << QStringLiteral("image/avif");
    types.removeDuplicates();
    return types;
}

} // namespace PictureDecoder
