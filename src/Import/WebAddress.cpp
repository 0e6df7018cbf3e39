/*
 * Classifies addresses by scheme and extension, and unpacks pictures carried in data: addresses.
 * decodeDataURL() splits the address at its first comma, undoes the percent-escapes and, if the
 * header asks for it, hands the text to the base64 reader. Malformed input gives no value instead
 * of partial bytes.
 */
#include "Import/WebAddress.h"

#include <QStringDecoder>
#include <array>

namespace WebAddress {

namespace {

constexpr std::array<const char *, 10> pictureExtensions{"jpg",  "jpeg", "png", "gif", "webp",
                                                         "heic", "avif", "bmp", "tif", "tiff"};

// Base64, skipping every character outside the alphabet; padding only at the end.
std::optional<QByteArray> base64IgnoringUnknown(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    quint32 bits = 0;
    int pending = 0;
    qsizetype valid = 0;
    qsizetype padding = 0;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        int value = -1;
        if (c >= u'A' && c <= u'Z')
            value = c - u'A';
        else if (c >= u'a' && c <= u'z')
            value = c - u'a' + 26;
        else if (c >= u'0' && c <= u'9')
            value = c - u'0' + 52;
        else if (c == u'+')
            value = 62;
        else if (c == u'/')
            value = 63;
        else if (c == u'=') {
            ++padding;
            continue;
        }
        if (value < 0)
            continue;
        if (padding > 0)
            return std::nullopt;
        ++valid;
        // Old bits move up and fall off the top; only the lowest pending bits still count. "TWFu"
        // is 19, 22, 5, 46: the second, third and fourth values each complete a byte, giving
        // "Man".
        bits = (bits << 6) | quint32(value);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            out.append(char((bits >> pending) & 0xFF));
        }
    }
    // Skipped characters don't count: "TWE=" is 3 + 1 and gives two bytes, while "TWE" without its
    // padding is refused.
    if ((valid + padding) % 4 != 0)
        return std::nullopt;
    return out;
}

} // namespace

bool isWeb(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

QString pathExtension(const QUrl &url)
{
    QString path = url.path();
    // "/a/photo.JPG/" still gives "jpg".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // A dot in front is part of the name, so ".png" has no extension.
    return dot > 0 ? last.mid(dot + 1).toLower() : QString();
}

bool isPictureExtension(const QString &extension)
{
    const QString lower = extension.toLower();
    for (const char *known : pictureExtensions) {
        if (lower == QLatin1String(known))
            return true;
    }
    return false;
}

std::optional<QString> percentDecoded(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8.at(i) != '%') {
            bytes.append(utf8.at(i));
            continue;
        }
        // Both digits must lie within the text. The casts matter because isxdigit() is undefined
        // for negative values, which bytes above 127 can be.
        if (i + 2 >= utf8.size() || !isxdigit(uchar(utf8.at(i + 1))) || !isxdigit(uchar(utf8.at(i + 2))))
            return std::nullopt;
        bytes.append(char(QByteArray(utf8.constData() + i + 1, 2).toUInt(nullptr, 16)));
        i += 2;
    }
    // Decoded only once all bytes are gathered, since one character may span several escapes:
    // "%C3%A9" is a single é. Stateless makes a sequence broken off at the end an error instead of
    // kept state.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

std::optional<QByteArray> decodeDataURL(const QUrl &url)
{
    // Fully encoded, so the escapes are still in place and get undone exactly once, below.
    const QString text = url.toString(QUrl::FullyEncoded);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QString header = text.left(comma);
    const QString payload = text.mid(comma + 1);
    if (!header.contains(QLatin1String("image")))
        return std::nullopt;
    // A payload with a broken escape is tried as it stands, since the reader skips the percent
    // sign.
    if (header.contains(QLatin1String(";base64")))
        return base64IgnoringUnknown(percentDecoded(payload).value_or(payload));
    // Without base64 the payload has to be UTF-8 once unescaped, as the text of an SVG is; other
    // bytes give none.
    const std::optional<QString> plain = percentDecoded(payload);
    if (!plain)
        return std::nullopt;
    return plain->toUtf8();
}

} // namespace WebAddress
