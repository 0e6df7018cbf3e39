// picture_seeds OUT_DIR: writes a small valid picture in each format and variant the picture decoder
// reads, and four it refuses (MNG, SVG, a BMP whose rows are made up, a PNG announcing a gigabyte of
// text), as the seeds of fuzz/fuzz_picturedecoder; then checks that the decoder reads the first ones and refuses the others. Exit code 1 when one is not as expected.
#include "Import/PictureDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTextStream>
#include <QtEndian>

#include <cstring>
#include <functional>
#include <libheif/heif.h>
#include <map>
#include <utility>
#include <vector>
#include <zlib.h>

namespace {

// A small picture with a gradient, a disc and a transparent corner, so that every channel varies.
QImage sample(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // The alpha is 0 where x + y is under 3, which makes six clear pixels in the top left corner.
    // The colour steps follow the size: at width 8 the red goes from 0 to 255 × 7 / 8 = 223.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(255 * x / width, 255 * y / height, 160, (x + y) < 3 ? 0 : 255));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 40));
    // The middle half of the picture each way: for 8 × 8, a disc from 2 to 6.
    painter.drawEllipse(QRectF(width * 0.25, height * 0.25, width * 0.5, height * 0.5));
    return image;
}

// Encodes the image in memory with Qt's writer for the format; set, when given, adjusts the writer
// before it writes. A failure is reported on stderr and whatever was written is returned. main
// counts an empty result as a failure, so a missing format plugin does not go unnoticed.
QByteArray written(const QImage &image, const char *format, const std::function<void(QImageWriter &)> &set = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (set)
        set(writer);
    if (!writer.write(image))
        QTextStream(stderr) << format << ": " << writer.errorString() << '\n';
    return bytes;
}

// The byte order of PNG and MNG: 8 becomes 00 00 00 08.
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The byte order of GIF and BMP: 24 becomes 18 00.
QByteArray le16(quint16 value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Builds one PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// checksum covers the type and the data, hence the joined body. With no data, as for MEND, it is
// 12 bytes long. The type must have four characters.
QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    return be32(quint32(data.size())) + body +
           be32(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
}

// The same PNG's chunks in an MNG stream of one frame.
QByteArray mng(const QByteArray &png)
{
    // Seven 32-bit numbers, 28 bytes. The 8 × 8 is fixed here, so the PNG passed in has to be of
    // that size.
    QByteArray header = be32(8) + be32(8) + be32(1);
    header += be32(0) + be32(0) + be32(0) + be32(0);
    // Skips the PNG's 8-byte signature, as the MNG has its own, and takes over its chunks
    // unchanged.
    return QByteArray("\x8aMNG\r\n\x1a\n", 8) + chunk("MHDR", header) + png.mid(8) + chunk("MEND", {});
}

// A JPEG with an Exif block asking for the picture to be turned (6: a quarter turn clockwise).
QByteArray turnedJpeg(const QByteArray &jpeg, quint16 orientation)
{
    // The lengths are given because the zero bytes inside would otherwise end the strings early.
    QByteArray exif("Exif\0\0MM\0*\0\0\0\x08", 14);
    exif += QByteArray("\0\x01\x01\x12\0\x03\0\0\0\x01", 10);
    // High byte first, as the block is written in big-endian order.
    exif += char(orientation >> 8);
    exif += char(orientation & 0xff);
    exif += QByteArray(6, '\0');
    QByteArray segment("\xff\xe1", 2);
    // The segment's length counts its own two bytes but not the marker: 14 + 10 + 2 + 6 = 32 bytes
    // of Exif give 34, written 00 22.
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xff);
    // Goes right after the JPEG's two-byte start marker; the rest of the file follows untouched.
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

// GIF's variable-length LZW, in sub-blocks.
QByteArray lzw(const QByteArray &indices, int minimum)
{
    // The codes below clear stand for the indices themselves, so each index has to be under 1 <<
    // minimum. With a minimum of 2, clear is 4, the end code 5, the first free code 6, and codes
    // start at 3 bits.
    const int clear = 1 << minimum;
    // Maps a known run, given as its code and the index after it, to the code of the longer run.
    // Single indices are their own codes and are not stored.
    std::map<std::pair<int, int>, int> table;
    int next = clear + 2;
    int size = minimum + 1;
    quint32 bits = 0;
    int count = 0;
    QByteArray packed;
    // Packs codes from the lowest bit up and moves out full bytes. At most 7 bits wait between
    // calls, so with a code of 12 bits the buffer holds 19 of its 32.
    auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += size;
        for (; count >= 8; count -= 8, bits >>= 8)
            packed += char(bits & 0xff);
    };
    put(clear);
    int prefix = -1;
    for (const char c : indices) {
        const int k = quint8(c);
        if (prefix < 0) {
            prefix = k;
            continue;
        }
        const auto found = table.find({prefix, k});
        // The run is already known, so it grows by this index and nothing is written yet.
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        put(prefix);
        // Once 4096 codes exist, no more are added and the rest is written with the table as it
        // stands.
        if (next < 4096) {
            table[{prefix, k}] = next++;
            // The width grows once the code just given out no longer fits. For the row 0 1 2 3 at
            // 3 bits, the pairs get codes 6, 7 and 8; after 8, next is 9 and codes are written in
            // 4 bits. The test is > and not >= because a decoder fills its table one code behind;
            // growing earlier would put the two out of step.
            if (next > (1 << size) && size < 12)
                ++size;
        }
        prefix = k;
    }
    // The last run is still pending when the loop ends. The indices must not be empty, since
    // prefix would then still be -1.
    put(prefix);
    put(clear + 1);
    // The last bits go out in a byte whose upper bits are zero.
    if (count > 0)
        packed += char(bits & 0xff);
    QByteArray blocks(1, char(minimum));
    // Each block starts with its length in one byte, hence the limit of 255: 600 bytes would go
    // out as 255, 255 and 90. The zero byte after the loop ends the series.
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray part = packed.mid(at, 255);
        blocks += char(part.size());
        blocks += part;
    }
    return blocks + QByteArray(1, '\0');
}

// Two looping 8 × 8 frames of four colours, the second interlaced, colour 3 transparent.
QByteArray gif()
{
    QByteArray out("GIF89a", 6);
    out += le16(8) + le16(8) + QByteArray("\x91\0\0", 3);
    // Four colours of three bytes; the count goes with the minimum of 2 passed to lzw, as 1 << 2
    // is 4.
    out += QByteArray("\xc8\x1e\x28\x20\x80\x30\xf0\xe0\xc0\xff\xff\xff", 12);
    out += QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\0\0\0", 19);
    for (int frame = 0; frame < 2; ++frame) {
        out += QByteArray("\x21\xf9\x04\x09\x0a\0\x03\0", 8);
        out += QByteArray(1, '\x2c') + le16(0) + le16(0) + le16(8) + le16(8) + QByteArray(1, frame ? '\x40' : '\0');
        QByteArray indices;
        // Diagonal stripes, moved by one colour in the second frame so that the two differ: row 1,
        // column 2 is colour 3 in the first frame and colour 0 in the second. Rows are stored in
        // the same order for both, so in the interlaced frame the second stored row is shown as
        // row 4.
        for (int i = 0; i < 64; ++i)
            indices += char(((i / 8) + (i % 8) + frame) % 4);
        out += lzw(indices, 2);
    }
    return out + QByteArray(1, '\x3b');
}

// Called by libheif with the encoded data; appends it to the byte array that heif_context_write
// was given as user data.
heif_error keep(heif_context *, const void *data, size_t size, void *into)
{
    static_cast<QByteArray *>(into)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

// A HEIF container (HEVC or AV1) of the picture, with its alpha when it has one (premultiplied when
// asked) and an ICC profile when given.
QByteArray heif(const QImage &picture, heif_compression_format format, const QByteArray &profile = {},
                bool premultiplied = false)
{
    // This format puts red, green, blue and alpha in that byte order on any machine, as the
    // interleaved planes below expect.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    // Asked of the original picture, because the converted one has an alpha channel in any case.
    const bool alpha = picture.hasAlphaChannel();
    heif_context *context = heif_context_alloc();
    // Null until created, so the end of the function can release just what exists, whichever step
    // failed.
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    heif_image_handle *handle = nullptr;
    QByteArray out;
    // Stops at the first call that fails; out then stays empty.
    if (heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok &&
        heif_image_create(rgba.width(), rgba.height(), heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image)
                .code == heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, rgba.width(), rgba.height(), 8).code == heif_error_Ok) {
        heif_encoder_set_lossy_quality(encoder, 30);
        // The result is not looked at, so an encoder that does not know this parameter goes on
        // with its own settings.
        heif_encoder_set_parameter_string(encoder, "speed", "9");
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        const int channels = alpha ? 4 : 3;
        // Copies pixel by pixel because the layouts may differ: the plane's rows are stride bytes
        // apart, padding included, and without alpha only three of the four source bytes are
        // taken.
        for (int y = 0; y < rgba.height(); ++y)
            for (int x = 0; x < rgba.width(); ++x)
                std::memcpy(plane + y * stride + x * channels, rgba.constScanLine(y) + 4 * x, size_t(channels));
        heif_image_set_premultiplied_alpha(image, premultiplied ? 1 : 0);
        if (!profile.isEmpty())
            heif_image_set_raw_color_profile(image, "prof", profile.constData(), size_t(profile.size()));
        heif_writer writer{1, keep};
        // A failure in either step clears what was written, so half a file never passes for a
        // seed.
        if (heif_context_encode_image(context, image, encoder, nullptr, &handle).code != heif_error_Ok ||
            heif_context_write(context, &writer, &out).code != heif_error_Ok)
            out.clear();
    }
    if (handle)
        heif_image_handle_release(handle);
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    // Freed last and on each path, after the handle, image and encoder that were obtained.
    heif_context_free(context);
    return out;
}

// Four colours, one of them transparent, in diagonal stripes.
QImage fourColours(int width, int height)
{
    QImage image(width, height, QImage::Format_Indexed8);
    // Set before the pixels, as setPixel takes an index into this table for an indexed image.
    image.setColorTable({qRgba(0, 0, 0, 0), qRgb(200, 30, 40), qRgb(32, 128, 48), qRgb(255, 240, 200)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uint((x + y) / 2 % 4));
    return image;
}

// RGB32 has no alpha channel, so heif encodes this picture with three channels.
QImage plain(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(32, 128, 48));
    return image;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A BMP announcing 8 × 6 000 000 pixels of 24 bits and giving two rows of them (102 bytes): a reader
// that makes up the rest would take seconds and hundreds of megabytes.
QByteArray rowsMadeUp()
{
    // 16 pixels of 3 bytes are two rows of 24 bytes each; 24 is a multiple of 4, so BMP rows need
    // no padding.
    QByteArray rows;
    for (int i = 0; i < 16; ++i)
        rows += QByteArray::fromHex("281ec8");
    // The announced pixel data is 8 × 3 × 6 000 000 = 144 000 000 bytes, a value that still fits
    // an int.
    QByteArray info = le32(40) + le32(8) + le32(6000000) + le16(1) + le16(24) + le32(0) + le32(8 * 3 * 6000000);
    info += le32(2835) + le32(2835) + le32(0) + le32(0);
    // The file size field holds the true size, 14 + 40 + 48 = 102; only the inner header promises
    // more.
    return QByteArray("BM") + le32(quint32(14 + info.size() + rows.size())) + le32(0) + le32(14 + 40) + info + rows;
}

// A one-pixel PNG whose text chunk announces a gigabyte and holds a few bytes (101 bytes in all): libpng
// makes room for the whole chunk before finding the stream cut short.
QByteArray textAnnouncingAGigabyte()
{
    const QByteArray header = be32(1) + be32(1) + QByteArray("\x08\0\0\0\0", 5);
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header);
    // Written by hand because chunk would give the real length and add a checksum. The 17 bytes
    // are the type and 13 bytes of text.
    png += be32(1000000000) + QByteArray("tEXtComment\0hello", 17);
    // Signature and header chunk take 33 bytes and the cut chunk 21, so 47 zero bytes fill it up
    // to 101.
    return png + QByteArray(101 - png.size(), '\0');
}

// A file to write and what the decoder should make of it; main compares read with the actual
// result.
struct Seed {
    QString name;
    QByteArray bytes;
    bool read = true; // by the decoder
};

// Encodes the whole set when called. The pictures vary in depth, alpha, palette and size so that
// the files of one format differ in more than their name.
std::vector<Seed> seeds()
{
    const QImage small = sample(8, 8);
    // Without alpha, for JPEG and for the variants that should be stored as three channels.
    const QImage opaque = small.convertToFormat(QImage::Format_RGB32);
    const QImage palette = fourColours(8, 8);
    // setText detaches the copy, so small stays without a text.
    QImage texted = small;
    texted.setText(QStringLiteral("Title"), QStringLiteral("Cadeau"));
    const QImage wide = fourColours(2000, 3); // longer than the decoder keeps
    // Returns a setter for written; q is captured by value because the setter runs after this
    // lambda has returned.
    auto quality = [](int q) { return [q](QImageWriter &w) { w.setQuality(q); }; };

    return {
        {"rgba.png", written(texted, "png")},
        {"palette.png", written(palette, "png")},
        {"gray16.png", written(small.convertToFormat(QImage::Format_Grayscale16), "png")},
        {"mono.png", written(small.convertToFormat(QImage::Format_Mono), "png")},
        {"wide.png", written(wide, "png", quality(0))},
        {"plain.jpg", written(opaque, "jpeg", quality(40))},
        {"gray.jpg", written(small.convertToFormat(QImage::Format_Grayscale8), "jpeg", quality(40))},
        {"progressive.jpg", written(opaque, "jpeg", [](QImageWriter &w) {
             w.setQuality(40);
             w.setProgressiveScanWrite(true);
             w.setOptimizedWrite(true);
         })},
        {"turned.jpg", turnedJpeg(written(sample(8, 4).convertToFormat(QImage::Format_RGB32), "jpeg", quality(40)), 6)},
        {"frames.gif", gif()},
        {"rgb.bmp", written(opaque, "bmp")},
        {"rgba.bmp", written(small, "bmp")},
        {"palette.bmp", written(palette, "bmp")},
        {"lossy.webp", written(small, "webp", quality(30))},
        {"lossless.webp", written(small, "webp", quality(100))},
        {"turned.tif", written(sample(8, 4), "tiff", [](QImageWriter &w) {
             // The picture is 8 × 4 rather than square, so a quarter turn also swaps its width and
             // height.
             w.setCompression(1);
             w.setTransformation(QImageIOHandler::TransformationRotate90);
         })},
        {"plain.tif", written(opaque, "tiff")},
        {"rgb.heic", heif(opaque, heif_compression_HEVC)},
        {"rgba.heic", heif(small, heif_compression_HEVC, QColorSpace(QColorSpace::SRgb).iccProfile())},
        {"wide.heic", heif(plain(1500, 8), heif_compression_HEVC)},
        {"premultiplied.avif", heif(small, heif_compression_AV1, {}, true)},
        // Refused, whatever their content.
        {"frame.mng", mng(written(opaque, "png")), false},
        {"rows-made-up.bmp", rowsMadeUp(), false},
        {"text-announcing-a-gigabyte.png", textAnnouncingAGigabyte(), false},
        {"shapes.svg",
         QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"8\"><rect width=\"12\" "
                    "height=\"8\" fill=\"#c81e28\"/></svg>\n"),
         false},
    };
}

} // namespace

int main(int argc, char **argv)
{
    // Built before argc is checked, as Qt takes the options it knows out of argc and argv.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: picture_seeds OUT_DIR\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // A failure here is not tested; it shows when the files cannot be opened, and each then counts
    // as a failure.
    QDir().mkpath(out.path());
    int failures = 0;
    qint64 total = 0;
    // A seed is written even when the decoder's answer is not the expected one, so the file can be
    // looked at.
    for (const Seed &seed : seeds()) {
        QFile file(out.filePath(seed.name));
        const bool read = PictureDecoder::decode(seed.bytes).has_value();
        const bool kept = file.open(QIODevice::WriteOnly) && file.write(seed.bytes) == seed.bytes.size();
        // An empty seed fails whatever the decoder says: a refusal of nothing would otherwise pass
        // for a refused file. A seed counts once, however many of the tests it fails.
        if (seed.bytes.isEmpty() || read != seed.read || !kept)
            ++failures;
        total += seed.bytes.size();
        // Capitals mark a surprise: READ for a file that should have been refused, NOT READ for
        // one that should have been read.
        QTextStream(stdout) << seed.name << ' ' << seed.bytes.size() << ' '
                            << (read == seed.read ? (read ? "read" : "refused") : (read ? "READ" : "NOT READ"))
                            << '\n';
    }
    QTextStream(stdout) << "total " << total << " bytes\n";
    return failures == 0 ? 0 : 1;
}
