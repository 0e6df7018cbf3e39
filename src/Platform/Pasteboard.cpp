/*
 * Turns the raw bytes of a drop or the clipboard into text, addresses and names. A Snapshot takes
 * the type list when made and fetches a type's bytes on first demand, so the readers built on it
 * can ask again without a second request. Link types and plain text go through decodeText(), while
 * the file and address lists are split as bytes and parsed line by line.
 */
#include "Platform/Pasteboard.h"

#include <QMimeData>
#include <QStringDecoder>
#include <algorithm>

namespace Pasteboard {

namespace {

constexpr char mozURLType[] = "text/x-moz-url";
constexpr char netscapeURLType[] = "_NETSCAPE_URL";

// Lines of a list type, trimmed, without blanks and "#" comments.
QList<QByteArray> listLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    for (const QByteArray &raw : bytes.split('\n')) {
        // Trimming also removes the carriage return that a CRLF list leaves after the split.
        const QByteArray line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            lines.append(line);
    }
    return lines;
}

QUrl urlFrom(const QString &text)
{
    return QUrl(text.trimmed(), QUrl::TolerantMode);
}

// The lines of a link type: its address, then its name.
QStringList linkLines(const Snapshot &data, const char *type)
{
    const std::optional<QString> text = string(data, QString::fromLatin1(type));
    if (!text)
        return {};
    // Without this, a CRLF writer's link name would keep a carriage return, since urlName()
    // returns its line untrimmed.
    QString normalised = *text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return normalised.split(QLatin1Char('\n'));
}

// Counts the run of NULs at the end: 2 for "ab" followed by two. When every byte is NUL it is the
// full size, and decodeText() then takes its UTF-8 branch and chops the text down to nothing.
qsizetype trailingZeros(const QByteArray &bytes)
{
    qsizetype count = 0;
    while (count < bytes.size() && bytes.at(bytes.size() - 1 - count) == '\0')
        ++count;
    return count;
}

} // namespace

const QStringList &imageDataTypes()
{
    static const QStringList list{
        QStringLiteral("image/png"),  QStringLiteral("image/tiff"), QStringLiteral("image/tif"),
        QStringLiteral("image/jpeg"), QStringLiteral("image/jpg"),  QStringLiteral("image/heic"),
        QStringLiteral("image/heif"), QStringLiteral("image/webp"), QStringLiteral("image/gif"),
        QStringLiteral("image/avif"), QStringLiteral("image/bmp"),  QStringLiteral("image/x-bmp"),
    };
    return list;
}

const QStringList &promiseTypes()
{
    static const QStringList list{QString::fromLatin1(directSaveType),
                                  QString::fromLatin1(mozPromiseURLType)};
    return list;
}

const QStringList &urlTypes()
{
    static const QStringList list{QString::fromLatin1(uriListType), QString::fromLatin1(mozURLType),
                                  QString::fromLatin1(netscapeURLType)};
    return list;
}

Snapshot::Snapshot(const QMimeData *data) : data_(data)
{
    // With null data the type list stays empty, so has() is false for every type and the readers
    // find nothing.
    if (data_)
        types_ = data_->formats();
}

bool Snapshot::hasAny(const QStringList &wanted) const
{
    return std::any_of(wanted.begin(), wanted.end(), [this](const QString &type) { return has(type); });
}

QByteArray Snapshot::bytes(const QString &type) const
{
    if (!data_ || !has(type))
        return {};
    for (const auto &[known, bytes] : read_) {
        if (known == type)
            return bytes;
    }
    const QByteArray read = data_->data(type);
    // An empty answer is kept too, so a type that yields no bytes is not requested twice.
    read_.append({type, read});
    return read;
}

QString decodeText(const QByteArray &bytes)
{
    QString text;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        QStringDecoder decoder(b[0] == 0xFF ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                               QStringDecoder::Flag::Stateless);
        // The two bytes of the mark are skipped, as they only choose the byte order.
        text = decoder.decode(QByteArrayView(bytes).sliced(2));
    } else if (QByteArrayView(bytes).first(n - trailingZeros(bytes)).contains('\0')) {
        // UTF-16 without a mark: ASCII characters leave their zero byte on one side. A closing NUL
        // alone says nothing: some writers end their UTF-8 with one.
        qsizetype zerosAtOdd = 0;
        qsizetype zerosAtEven = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (b[i] == 0)
                ++(i % 2 ? zerosAtOdd : zerosAtEven);
        }
        // "A" is 41 00 in little endian, with its zero at odd index 1, and 00 41 in big endian,
        // with its zero at even index 0. A tie is read as little endian.
        QStringDecoder decoder(zerosAtOdd >= zerosAtEven ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                               QStringDecoder::Flag::Stateless);
        text = decoder.decode(bytes);
    } else {
        text = QString::fromUtf8(bytes);
    }
    // NULs are dropped after decoding, not from the bytes, because a zero byte at the end of
    // UTF-16 may be half of the last character.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

std::optional<QString> string(const Snapshot &data, const QString &type)
{
    if (!data.has(type))
        return std::nullopt;
    return decodeText(data.bytes(type));
}

std::optional<QString> plainText(const Snapshot &data)
{
    // This tests presence, not content: an empty text/plain is returned as it is, and the UTF-8
    // variant is not consulted.
    if (std::optional<QString> text = string(data, QString::fromLatin1(plainTextType)))
        return text;
    return string(data, QString::fromLatin1(plainTextUtf8Type));
}

bool hasPlainText(const Snapshot &data)
{
    return data.has(plainTextType) || data.has(plainTextUtf8Type);
}

QList<QUrl> fileURLs(const Snapshot &data)
{
    QList<QUrl> files;
    for (const QByteArray &line : listLines(data.bytes(QString::fromLatin1(uriListType)))) {
        const QUrl url = QUrl::fromEncoded(line, QUrl::TolerantMode);
        if (url.isLocalFile())
            files.append(url);
    }
    // The file manager's own type counts only when the address list held no local file, so the two
    // are never mixed.
    if (!files.isEmpty())
        return files;
    // "copy" or "cut", then one address a line.
    QList<QByteArray> lines = listLines(data.bytes(QString::fromLatin1(gnomeCopiedFilesType)));
    // The first line is dropped whatever it says; removeFirst() needs a list that is not empty.
    if (!lines.isEmpty())
        lines.removeFirst();
    for (const QByteArray &line : std::as_const(lines)) {
        const QUrl url = QUrl::fromEncoded(line, QUrl::TolerantMode);
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}

// Duplicates are kept: an address offered under two types appears twice.
QList<QUrl> urls(const Snapshot &data)
{
    QList<QUrl> found;
    for (const QByteArray &line : listLines(data.bytes(QString::fromLatin1(uriListType)))) {
        const QUrl url = QUrl::fromEncoded(line, QUrl::TolerantMode);
        if (url.isValid())
            found.append(url);
    }
    for (const char *type : {mozURLType, netscapeURLType}) {
        const QStringList lines = linkLines(data, type);
        if (lines.isEmpty())
            continue;
        const QUrl url = urlFrom(lines.first());
        if (url.isValid() && !url.isEmpty())
            found.append(url);
    }
    return found;
}

std::optional<QString> urlName(const Snapshot &data)
{
    for (const char *type : {mozURLType, netscapeURLType}) {
        const QStringList lines = linkLines(data, type);
        // A type with only an address line passes the question on to the next one, while a blank
        // second line still counts as a name.
        if (lines.size() >= 2)
            return lines.at(1);
    }
    return std::nullopt;
}

} // namespace Pasteboard
