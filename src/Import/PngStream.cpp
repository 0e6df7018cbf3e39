/*
 * Walks a PNG stream chunk by chunk, by the lengths the chunks announce, and copies what is worth
 * keeping; checksums are not checked. withoutText() steps over the first eight bytes unread, so it
 * expects bytes isPng() has accepted. It gathers the spans to drop in rising order, then copies
 * what lies between them.
 */
#include "Import/PngStream.h"

#include <QtEndian>

#include <array>
#include <cstring>
#include <vector>

namespace PngStream {

namespace {

constexpr char signature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype signatureSize = 8;
constexpr qsizetype headerSize = 8; // the data's length, then the type
constexpr qsizetype checksumSize = 4;

bool isText(const char *type)
{
    static constexpr std::array<const char *, 3> texts{"tEXt", "zTXt", "iTXt"};
    for (const char *text : texts) {
        if (std::memcmp(type, text, 4) == 0)
            return true;
    }
    return false;
}

} // namespace

bool isPng(const QByteArray &bytes)
{
    return bytes.size() >= signatureSize && std::memcmp(bytes.constData(), signature, signatureSize) == 0;
}

QByteArray withoutText(const QByteArray &bytes)
{
    struct Span {
        qsizetype from;
        qsizetype to;
    };
    std::vector<Span> left; // out of the stream
    qsizetype at = signatureSize;
    while (bytes.size() - at >= headerSize + checksumSize) {
        const char *chunk = bytes.constData() + at;
        const quint32 length = qFromBigEndian<quint32>(chunk);
        // The loop condition keeps the difference at zero or more, so the cast holds, and a huge
        // length is caught before it is added to at.
        if (length > quint64(bytes.size() - at - headerSize - checksumSize)) {
            if (std::memcmp(chunk + 4, "IDAT", 4) != 0)
                left.push_back({at, bytes.size()});
            break;
        }
        // A chunk at 33 with 5 bytes of data ends at 33 + 8 + 5 + 4 = 50, where the next begins.
        const qsizetype end = at + headerSize + qsizetype(length) + checksumSize;
        if (isText(chunk + 4))
            left.push_back({at, end});
        if (std::memcmp(chunk + 4, "IEND", 4) == 0)
            break;
        at = end;
    }
    if (left.empty())
        return bytes;
    QByteArray kept;
    kept.reserve(bytes.size());
    qsizetype from = 0;
    for (const Span &span : left) {
        kept.append(bytes.constData() + from, span.from - from);
        from = span.to;
    }
    kept.append(bytes.constData() + from, bytes.size() - from);
    return kept;
}

} // namespace PngStream
