#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// Bounded decoding of pictures from outside: turned upright, scaled down to at most maxSide, and
// refused before decoding when the full picture would take more than maxDecodeBytes, or more pixels
// than its bytes can hold (pixelsPerByte each, beyond freePixels); a JPEG read whole into
// coefficients first (JpegFrame) counts them as pixels of 4 bytes.
// HEIF, HEIC and AVIF go through libheif, their sides (tiles and grids included) at most 8192 pixels;
// PNG, JPEG, GIF, BMP, WebP and TIFF through Qt's image readers (PNG without its text: PngStream);
// nothing else is read.
namespace PictureDecoder {

inline constexpr int maxSide = 1400;
inline constexpr qint64 maxDecodeBytes = 256LL * 1024 * 1024; // at 4 bytes a pixel: 64 megapixels
// A picture is decoded whole before it is scaled, so its cost follows the pixels its header announces.
// Beyond freePixels, it may announce at most pixelsPerByte for each byte it has: more than any real
// picture packs (deflate gives at most about 1 000 bytes for one, a plain GIF or WebP a few thousand
// pixels), far fewer than a few bytes announcing millions of pixels, whose rows are then made up.
inline constexpr qint64 freePixels = 4LL * 1024 * 1024;
inline constexpr qint64 pixelsPerByte = 4096;

// None when the bytes are no picture or too large a one; never a null image.
std::optional<QImage> decode(const QByteArray &bytes);

// The upright size the bytes' header announces, without decoding: none when they are no picture
// or too large a one, an invalid size when the header tells none.
std::optional<QSize> probe(const QByteArray &bytes);

// The same as decode() for the bytes of a regular file of at most maxDecodeBytes.
std::optional<QImage> decodeFile(const QString &path);

// The MIME types of the pictures decode() reads: those of the formats it takes that Qt has a reader
// for, and HEIF, HEIC and AVIF where libheif has their decoder.
QStringList readableTypes();

} // namespace PictureDecoder
