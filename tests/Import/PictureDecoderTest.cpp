#include "Import/PictureDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <sys/resource.h>

namespace {

QByteArray encoded(const QImage &image, const char *format, int quality = 90,
                   QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setTransformation(transformation);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// Left half red, right half blue.
QImage halves(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(QColor(220, 30, 30));
    QPainter(&image).fillRect(w / 2, 0, w - w / 2, h, QColor(30, 30, 220));
    return image;
}

bool near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= static_cast<quint8>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    return bigEndian(static_cast<quint32>(data.size())) + body + bigEndian(crc32(body));
}

// A small file whose header announces a width × height RGBA picture.
QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray ihdr = bigEndian(width) + bigEndian(height);
    ihdr += QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray idat = QByteArray::fromHex("789c63000000010001"); // a few zero bytes, deflated
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", {});
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

heif_error writeInto(heif_context *, const void *data, size_t size, void *bytes)
{
    static_cast<QByteArray *>(bytes)->append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// Encodes with the installed libheif encoders (x265 for HEIC, aom for AVIF).
QByteArray heifBytes(const QImage &picture, heif_compression_format format)
{
    const bool alpha = picture.hasAlphaChannel();
    const QImage image = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, format, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        return {};
    }
    heif_encoder_set_lossy_quality(encoder, 92);
    heif_image *raw = nullptr;
    heif_image_create(image.width(), image.height(), heif_colorspace_RGB,
                      alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &raw);
    heif_image_add_plane(raw, heif_channel_interleaved, image.width(), image.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(plane + y * stride, image.constScanLine(y),
                    static_cast<size_t>(image.width()) * (alpha ? 4 : 3));
    QByteArray bytes;
    if (heif_context_encode_image(context, raw, encoder, nullptr, nullptr).code == heif_error_Ok) {
        heif_writer writer{};
        writer.writer_api_version = 1;
        writer.write = writeInto;
        heif_context_write(context, &writer, &bytes);
    }
    heif_image_release(raw);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return bytes;
}

} // namespace

TEST(PictureDecoder, RefusesHugePicturesFromTheirHeader)
{
    const QByteArray huge = pngHeader(40000, 40000);
    ASSERT_LT(huge.size(), 100);
    QTemporaryDir folder;
    QFile file(folder.filePath("huge.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(huge);
    file.close();

    const long before = peakKilobytes();
    EXPECT_FALSE(PictureDecoder::decode(huge));
    EXPECT_FALSE(PictureDecoder::decodeFile(file.fileName()));
    // Just over 64 megapixels, and a height that overflows 32 bits once multiplied.
    EXPECT_FALSE(PictureDecoder::decode(pngHeader(8193, 8192)));
    EXPECT_FALSE(PictureDecoder::decode(pngHeader(2, 0x7FFFFFFF)));
    EXPECT_LT(peakKilobytes() - before, 64 * 1024);
}

// A picture costs what its bytes can hold: a header announcing millions of pixels over a few bytes is
// refused before anything is made, while a large plain picture, which packs well but really holds its
// pixels, is read.
TEST(PictureDecoder, CostsNoMoreThanItsBytesHold)
{
    // 8 × 6 000 000 pixels of 24 bits announced, two rows of them given (the fuzz seed).
    QFile seed(QStringLiteral(HOLLYQUILL_PICTURE_SEEDS "/rows-made-up.bmp"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const QByteArray rowsMadeUp = seed.readAll();
    ASSERT_EQ(rowsMadeUp.size(), 102);
    QImage plain(4000, 4000, QImage::Format_RGB32);
    plain.fill(Qt::white);
    struct Case {
        const char *what;
        QByteArray bytes;
        bool read;
    };
    const Case cases[] = {
        {"rows made up", rowsMadeUp, false},
        {"a PNG announcing 48 megapixels over a few zero bytes", pngHeader(8000, 6000), false},
        {"a plain white 16-megapixel PNG", encoded(plain, "png"), true},
        {"a plain white 16-megapixel JPEG", encoded(plain, "jpeg"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const long before = peakKilobytes();
        EXPECT_EQ(PictureDecoder::decode(c.bytes).has_value(), c.read);
        EXPECT_EQ(PictureDecoder::probe(c.bytes).has_value(), c.read);
        if (!c.read) {
            EXPECT_LT(peakKilobytes() - before, 16 * 1024);
        }
    }
}

TEST(PictureDecoder, ScalesLargePhotos)
{
    struct Case {
        const char *name;
        QSize size;
        const char *format;
        QSize decoded;
    };
    const Case cases[] = {
        {"phone photo, 48 megapixels", {8000, 6000}, "jpeg", {1400, 1050}},
        {"landscape JPEG", {6000, 4000}, "jpeg", {1400, 933}},
        {"portrait PNG", {1000, 3000}, "png", {467, 1400}},
        {"small PNG kept", {640, 480}, "png", {640, 480}},
        // A thin strip keeps the 8 rows a cut-out needs, or what it had when it had fewer.
        {"thin strip", {5000, 20}, "png", {1400, 8}},
        {"thin JPEG strip", {20, 5000}, "jpeg", {8, 1400}},
        {"thinner strip", {5000, 7}, "png", {1400, 7}},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = encoded(halves(c.size.width(), c.size.height()), c.format);
        const auto image = PictureDecoder::decode(bytes);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->size(), c.decoded) << c.name;
        EXPECT_TRUE(near(image->pixel(image->width() / 4, image->height() / 2), qRgb(220, 30, 30))) << c.name;
        EXPECT_TRUE(near(image->pixel(image->width() * 3 / 4, image->height() / 2), qRgb(30, 30, 220)))
            << c.name;
    }
}

TEST(PictureDecoder, TurnsPhotosUpright)
{
    const auto image = PictureDecoder::decode(
        encoded(halves(300, 200), "jpeg", 90, QImageIOHandler::TransformationRotate90));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(200, 300));
    // Red was on the left; turned a quarter clockwise it is on top.
    EXPECT_TRUE(near(image->pixel(100, 60), qRgb(220, 30, 30)));
    EXPECT_TRUE(near(image->pixel(100, 240), qRgb(30, 30, 220)));
}

TEST(PictureDecoder, HeicAndAvifThroughLibheif)
{
    struct Case {
        const char *name;
        QImage picture;
        heif_compression_format format;
        QSize decoded;
    };
    QImage withAlpha = halves(64, 48, QImage::Format_ARGB32);
    QPainter p(&withAlpha);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(0, 0, 64, 16, Qt::transparent);
    p.end();
    const Case cases[] = {
        {"HEIC", halves(64, 48), heif_compression_HEVC, {64, 48}},
        {"large HEIC", halves(1800, 1200), heif_compression_HEVC, {1400, 933}},
        {"HEIC with alpha", withAlpha, heif_compression_HEVC, {64, 48}},
        {"AVIF", halves(64, 48), heif_compression_AV1, {64, 48}},
    };
    QTemporaryDir folder;
    for (const Case &c : cases) {
        const QByteArray bytes = heifBytes(c.picture, c.format);
        ASSERT_FALSE(bytes.isEmpty()) << c.name << ": no encoder";
        ASSERT_EQ(QImage::fromData(bytes).isNull(), true) << c.name << ": Qt reads it by itself";

        const QString path = folder.filePath(QString::fromLatin1(c.name) + ".heic");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        for (const auto &image : {PictureDecoder::decode(bytes), PictureDecoder::decodeFile(path)}) {
            ASSERT_TRUE(image) << c.name;
            EXPECT_EQ(image->size(), c.decoded) << c.name;
            const int y = image->height() * 3 / 4;
            EXPECT_TRUE(near(image->pixel(image->width() / 4, y), qRgb(220, 30, 30))) << c.name;
            EXPECT_TRUE(near(image->pixel(image->width() * 3 / 4, y), qRgb(30, 30, 220))) << c.name;
            EXPECT_EQ(image->hasAlphaChannel(), c.picture.hasAlphaChannel()) << c.name;
            if (c.picture.hasAlphaChannel()) {
                EXPECT_LE(qAlpha(image->pixel(32, 4)), 8) << c.name;
            }
        }
    }
}

TEST(PictureDecoder, NotPictures)
{
    QTemporaryDir folder;
    QFile text(folder.filePath("note.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Cher Père Noël");
    text.close();

    EXPECT_FALSE(PictureDecoder::decode({}));
    EXPECT_FALSE(PictureDecoder::decode("Cher Père Noël"));
    EXPECT_FALSE(PictureDecoder::decode(encoded(halves(64, 48), "png").left(60)));
    // A HEIF brand with nothing behind it.
    EXPECT_FALSE(PictureDecoder::decode(QByteArray("\0\0\0\x18"
                                                   "ftypheic\0\0\0\0mif1heic",
                                                   24)));
    EXPECT_FALSE(PictureDecoder::decodeFile(text.fileName()));
    EXPECT_FALSE(PictureDecoder::decodeFile(folder.path()));
    EXPECT_FALSE(PictureDecoder::decodeFile(folder.filePath("absent.jpg")));
}

// Only the formats the sheet takes (PNG, JPEG, GIF, BMP, WebP, TIFF, HEIF and AVIF) are read, however
// a file is named: Qt's other readers recognise bytes by themselves, and some of them (MNG, SVG) let
// a few bytes cost seconds and gigabytes.
TEST(PictureDecoder, ReadsOnlyTheFormatsTheSheetTakes)
{
    const QImage small = halves(8, 6);
    const QByteArray gif("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff!\xf9\x04\x01\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02"
                         "D\x01\0;",
                         43);
    // An MNG of one 8 × 8 frame whose inner picture is 33 million pixels tall.
    const QByteArray inner = pngHeader(8, 0x02000008);
    const QByteArray mng = QByteArray("\x8aMNG\r\n\x1a\n", 8) +
                           chunk("MHDR", bigEndian(8) + bigEndian(8) + bigEndian(1) + QByteArray(16, '\0')) +
                           inner.mid(8) + chunk("MEND", {});
    struct Case {
        const char *name;
        QByteArray bytes;
        bool taken;
    };
    const Case cases[] = {
        {"PNG", encoded(small, "png"), true},
        {"JPEG", encoded(small, "jpeg"), true},
        {"GIF", gif, true},
        {"BMP", encoded(small, "bmp"), true},
        {"WebP", encoded(small, "webp"), true},
        {"TIFF", encoded(small, "tiff"), true},
        {"MNG", mng, false},
        {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"6\"><rect width=\"8\" height=\"6\"/></svg>",
         false},
        {"ICO", encoded(small, "ico"), false},
        {"XPM", encoded(small, "xpm"), false},
        {"PPM", encoded(small, "ppm"), false},
    };
    QTemporaryDir folder;
    const long before = peakKilobytes();
    for (const Case &c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        QFile file(folder.filePath(QStringLiteral("cadeau.png")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(PictureDecoder::decode(c.bytes).has_value(), c.taken) << c.name;
        EXPECT_EQ(PictureDecoder::decodeFile(file.fileName()).has_value(), c.taken) << c.name;
    }
    EXPECT_LT(peakKilobytes() - before, 64 * 1024);
}

// A HEIF container announces its picture's size in one place and may assemble it from tiles to
// another: the sides of whatever it assembles are held to 8192, which keeps it inside the bound.
TEST(PictureDecoder, HeifTilesAssembleNoLargerThanTheBound)
{
    // A grid of one 64 × 64 tile announced as 8 × 8 and assembled to 9000 × 9000 (527 bytes).
    const QByteArray grid = QByteArray::fromHex(
        "0000001c6674797068656963000000006d696631686569636d696166000001ad6d657461000000000000002168646c720000"
        "00000000000070696374000000000000000000000000000000000e7069746d00000000000200000010696461740000000023"
        "28232800000038696c6f630100000044400002000100000000000001d10001000000000000003e0002000100000000000000"
        "0100000000000000080000003869696e6600000000000200000015696e66650200000100010000687663310000000015696e"
        "666502000000000200006772696400000000d869707270000000b66970636f00000076687663430103700000000000000000"
        "001ef000fcfdf8f800000f03200001001840010c01ffff03700000030090000003000003001eba0240210001002a42010103"
        "700000030090000003000003001ea020810596eaae9ae6e04040c0800000030080000003008422000100064401c173c18900"
        "0000146973706500000000000000400000004000000014697370650000000000000008000000080000001070697869000000"
        "00030808080000001a69706d610000000000000002000102810200020203840000001a69726566000000000000000e64696d"
        "67000200010001000000466d6461740000003a2801af192178a240f7966a36e65af5be3131403ac7a175dc29ca9bf7981d23"
        "8edc35b0471df1926e1522666ec5210c28b07855b2f0aae18e0580");
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("grille.heic")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(grid);
    file.close();
    const long before = peakKilobytes();
    EXPECT_FALSE(PictureDecoder::decode(grid));
    EXPECT_FALSE(PictureDecoder::decodeFile(file.fileName()));
    EXPECT_LT(peakKilobytes() - before, 64 * 1024);

    // A plain picture's sides are held to the same.
    const QByteArray longest = heifBytes(halves(8192, 32), heif_compression_HEVC);
    const QByteArray longer = heifBytes(halves(8200, 32), heif_compression_HEVC);
    ASSERT_FALSE(longest.isEmpty() || longer.isEmpty());
    EXPECT_TRUE(PictureDecoder::decode(longest));
    EXPECT_FALSE(PictureDecoder::decode(longer));
}

// A dropped file is read as the same bytes pasted are: a BMP whose pixels are said to start a
// gigabyte in gives the same picture both ways (reading a file there would give none of its bytes).
TEST(PictureDecoder, AFileGivesThePictureItsBytesGive)
{
    QByteArray bmp = encoded(halves(8, 8), "bmp");
    ASSERT_EQ(bmp.left(2), "BM");
    const QByteArray offset("\x36\0\0\x40", 4);
    bmp.replace(10, 4, offset);
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("loin.bmp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bmp);
    file.close();
    const std::optional<QImage> pasted = PictureDecoder::decode(bmp);
    const std::optional<QImage> dropped = PictureDecoder::decodeFile(file.fileName());
    ASSERT_EQ(pasted.has_value(), dropped.has_value());
    if (pasted) {
        EXPECT_TRUE(*pasted == *dropped);
    }
}

// libpng makes room for a chunk as long as its header says before reading it, and reads and inflates
// every text chunk before the picture: text costs no memory here, and a chunk longer than the bytes
// left is not handed over (the stream is refused, as a stream cut short is). The picture around the text
// still reads.
TEST(PictureDecoder, TextChunksCostNothing)
{
    QFile seed(QStringLiteral(HOLLYQUILL_PICTURE_SEEDS "/text-announcing-a-gigabyte.png"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const QByteArray gigabyteText = seed.readAll();
    ASSERT_EQ(gigabyteText.size(), 101);
    const QByteArray picture = encoded(halves(40, 20), "png");
    const qsizetype afterHeader = 8 + 25; // the signature and IHDR
    const auto withChunks = [&picture, afterHeader](const QByteArray &chunks) {
        return picture.left(afterHeader) + chunks + picture.mid(afterHeader);
    };
    // Twelve comments of 7.9 MB each (libpng inflates up to 8 MB a chunk), 8 kB apiece deflated.
    QByteArray inflating;
    const QByteArray deflated = qCompress(QByteArray(7'900'000, 'A'), 9).mid(4); // zlib, no size prefix
    for (int i = 0; i < 12; ++i)
        inflating += chunk("zTXt", "Comment" + QByteArray::number(i) + QByteArray(2, '\0') + deflated);
    QByteArray cutShort = picture.left(picture.indexOf("IEND") - 4);
    cutShort += bigEndian(1'000'000'000) + "tEXtComment";
    struct Case {
        const char *what;
        QByteArray bytes;
        bool read;
    };
    const Case cases[] = {
        {"twelve deflated comments of 7.9 MB", withChunks(inflating), true},
        {"a text chunk announcing a gigabyte in 101 bytes (the fuzz seed)", gigabyteText, false},
        {"a text chunk announcing a gigabyte after the picture", cutShort, false},
        {"a short comment of each kind",
         withChunks(chunk("tEXt", QByteArray("Title\0Velo", 10)) + chunk("iTXt", QByteArray("Title\0\0\0fr\0\0Velo", 16)) +
                    chunk("zTXt", QByteArray("Title\0\0", 7) + qCompress("Velo").mid(4))),
         true},
    };
    ASSERT_LT(withChunks(inflating).size(), 100'000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const long before = peakKilobytes();
        const std::optional<QImage> image = PictureDecoder::decode(c.bytes);
        const std::optional<QSize> announced = PictureDecoder::probe(c.bytes);
        EXPECT_LT(peakKilobytes() - before, 64 * 1024);
        ASSERT_EQ(image.has_value(), c.read);
        if (c.read) {
            EXPECT_EQ(announced, QSize(40, 20));
            ASSERT_EQ(image->size(), QSize(40, 20));
            EXPECT_TRUE(near(image->pixel(5, 10), qRgb(220, 30, 30)));
            EXPECT_TRUE(near(image->pixel(35, 10), qRgb(30, 30, 220)));
        }
    }
}

namespace {

// A 64-pixel JPEG whose frame announces side × side pixels, its first component sampled so (0x11: as
// often as the others), after a comment of padding bytes.
QByteArray jpegAnnouncing(bool progressive, int side, char sampling, int padding)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(halves(64, 64)));
    const qsizetype frame = bytes.indexOf(progressive ? "\xff\xc2" : "\xff\xc0");
    EXPECT_GT(frame, 0);
    bytes.replace(frame + 5, 4, bigEndian(quint32(side) << 16 | quint32(side)).right(4));
    bytes[frame + 11] = sampling;
    const QByteArray comment = QByteArray("\xff\xfe", 2) + bigEndian(quint32(padding + 2)).right(2) + QByteArray(padding, 'x');
    return bytes.insert(2, comment);
}

} // namespace

// A progressive JPEG is read whole into coefficients before libjpeg gives a row, whatever size it is
// scaled to (6 bytes a pixel when no colour is subsampled): they count as pixels do. 16 kB announcing
// 64 megapixels so took 380 MB and two seconds.
TEST(PictureDecoder, AJpegReadWholeIntoCoefficientsCostsThem)
{
    const auto side = [](const QByteArray &bytes) {
        const std::optional<QSize> size = PictureDecoder::probe(bytes);
        return size ? size->width() : 0;
    };
    struct Case {
        const char *what;
        QByteArray bytes;
        bool read;
    };
    const Case cases[] = {
        {"progressive, 64 megapixels, no colour subsampled", jpegAnnouncing(true, 8000, 0x11, 16000), false},
        {"progressive, 16 megapixels, colours subsampled", jpegAnnouncing(true, 4000, 0x22, 16000), true},
        {"in one scan, 64 megapixels", jpegAnnouncing(false, 8000, 0x11, 16000), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.bytes.size(), 17000);
        const long before = peakKilobytes();
        EXPECT_EQ(PictureDecoder::decode(c.bytes).has_value(), c.read);
        EXPECT_EQ(side(c.bytes), c.read ? PictureDecoder::maxSide : 0);
        if (!c.read) {
            EXPECT_LT(peakKilobytes() - before, 64 * 1024);
        }
    }
}
