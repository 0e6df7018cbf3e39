#include "Import/PageScraper.h"

#include "Support/TextRules.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <array>

namespace PageScraper {

namespace {

using Attributes = QHash<QString, QString>;

constexpr std::array<std::pair<const char *, const char16_t *>, 14> namedReferences{{
    {"&quot;", u"\""},
    {"&#39;", u"'"},
    {"&apos;", u"'"},
    {"&lt;", u"<"},
    {"&gt;", u">"},
    {"&nbsp;", u" "},
    {"&eacute;", u"é"},
    {"&egrave;", u"è"},
    {"&agrave;", u"à"},
    {"&ccedil;", u"ç"},
    {"&euml;", u"ë"},
    {"&ecirc;", u"ê"},
    {"&ocirc;", u"ô"},
    {"&amp;", u"&"},
}};

constexpr std::array<const char *, 9> junkWords{"captcha", "logo",      "sprite", "favicon", "pixel",
                                                "spacer",  "blank.gif", ".svg",   "icon"};

constexpr std::array<const char *, 10> pictureExtensions{"jpg",  "jpeg", "png", "gif", "webp",
                                                         "heic", "avif", "bmp", "tif", "tiff"};

QRegularExpression pattern(const QString &source, bool caseless)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseless)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(source, options);
}

const QRegularExpression &attributeRegex()
{
    static const QRegularExpression regex = pattern(
        QStringLiteral(R"re(([a-zA-Z_:][-a-zA-Z0-9_:.]*)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"),
        false);
    return regex;
}

// Lone surrogates make every match fail; they become U+FFFD.
QString wellFormed(const QString &text)
{
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        bool lone = false;
        if (c.isHighSurrogate())
            lone = i + 1 >= n || !text.at(i + 1).isLowSurrogate();
        else if (c.isLowSurrogate())
            lone = i == 0 || !text.at(i - 1).isHighSurrogate();
        if (lone && out.isNull())
            out = text;
        if (lone)
            out[i] = QChar::ReplacementCharacter;
    }
    return out.isNull() ? text : out;
}

bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedHorizontally(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start).toString();
}

// Percent-escapes removed; absent for a malformed escape or bytes that are not UTF-8.
std::optional<QString> removingPercentEncoding(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8.at(i) != '%') {
            bytes.append(utf8.at(i));
            continue;
        }
        if (i + 2 >= utf8.size() || !isxdigit(uchar(utf8.at(i + 1))) || !isxdigit(uchar(utf8.at(i + 2))))
            return std::nullopt;
        bytes.append(char(QByteArray(utf8.constData() + i + 1, 2).toUInt(nullptr, 16)));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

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
        bits = (bits << 6) | quint32(value);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            out.append(char((bits >> pending) & 0xFF));
        }
    }
    if ((valid + padding) % 4 != 0)
        return std::nullopt;
    return out;
}

// The extension of the last path component, without its dot.
QString pathExtension(const QUrl &url)
{
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? last.mid(dot + 1) : QString();
}

bool isWebScheme(const QString &scheme)
{
    const QString lower = scheme.toLower();
    return lower == QLatin1String("http") || lower == QLatin1String("https");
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

// The full text of every opening tag of that name, in document order.
QStringList tags(const QString &name, const QString &text)
{
    QStringList found;
    const QRegularExpression regex = pattern(QLatin1Char('<') + name + QStringLiteral(R"(\b[^>]*>)"), true);
    if (!regex.isValid())
        return found;
    auto it = regex.globalMatch(text);
    while (it.hasNext())
        found.append(it.next().captured(0));
    return found;
}

Attributes attributesOf(const QString &tag)
{
    Attributes attributes;
    const QRegularExpression &regex = attributeRegex();
    if (!regex.isValid())
        return attributes;
    auto it = regex.globalMatch(tag);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        int group = 2;
        while (group <= 4 && !match.hasCaptured(group))
            ++group;
        if (group > 4)
            continue;
        attributes.insert(match.captured(1).toLower(), match.captured(group));
    }
    return attributes;
}

std::optional<QString> bestSource(const Attributes &attributes)
{
    const QString setName = attributes.contains(QStringLiteral("srcset")) ? QStringLiteral("srcset")
                                                                          : QStringLiteral("data-srcset");
    const auto set = attributes.constFind(setName);
    if (set != attributes.constEnd()) {
        QString last;
        bool kept = false;
        for (const QString &piece : set->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = trimmedHorizontally(piece).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (!parts.isEmpty()) {
                last = parts.first();
                kept = true;
            }
        }
        if (kept)
            return last;
    }
    for (const char *name : {"data-old-hires", "data-src", "src"}) {
        const auto value = attributes.constFind(QLatin1String(name));
        if (value != attributes.constEnd())
            return *value;
    }
    return std::nullopt;
}

bool isJunkImage(const QUrl &url)
{
    const QString text = url.toString(QUrl::FullyEncoded).toLower();
    for (const char *word : junkWords) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

std::optional<QString> firstCapture(const QString &source, const QString &text)
{
    const QRegularExpression regex = pattern(source, true);
    if (!regex.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = regex.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace

QString decodeEntities(const QString &input)
{
    QString text = wellFormed(input);
    for (const auto &[reference, replacement] : namedReferences)
        text.replace(QLatin1String(reference), QString::fromUtf16(replacement));
    if (!text.contains(QLatin1String("&#")))
        return text;

    static const QRegularExpression numeric = pattern(QStringLiteral("&#(x?)([0-9a-fA-F]+);"), false);
    if (!numeric.isValid())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    auto it = numeric.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out.append(QStringView(text).mid(copied, match.capturedStart(0) - copied));
        copied = match.capturedEnd(0);
        bool ok = false;
        const uint value = match.capturedView(2).toUInt(&ok, match.capturedView(1) == u"x" ? 16 : 10);
        if (ok && value < 0x110000 && (value < 0xD800 || value > 0xDFFF)) {
            const char32_t scalar = value;
            out.append(QString::fromUcs4(&scalar, 1));
        }
    }
    out.append(QStringView(text).mid(copied));
    return out;
}

PageInfo parsePage(const QString &input, const QUrl &base, const QLocale &locale)
{
    const QString page = wellFormed(input);

    QHash<QString, QString> meta;
    for (const QString &tag : tags(QStringLiteral("meta"), page)) {
        const Attributes attributes = attributesOf(tag);
        auto key = attributes.constFind(QStringLiteral("property"));
        if (key == attributes.constEnd())
            key = attributes.constFind(QStringLiteral("name"));
        if (key == attributes.constEnd())
            key = attributes.constFind(QStringLiteral("itemprop"));
        const auto content = attributes.constFind(QStringLiteral("content"));
        if (key == attributes.constEnd() || content == attributes.constEnd())
            continue;
        const QString lowered = key->toLower();
        if (!meta.contains(lowered))
            meta.insert(lowered, decodeEntities(*content));
    }
    auto metaValue = [&meta](const char *key) -> std::optional<QString> {
        const auto found = meta.constFind(QLatin1String(key));
        if (found == meta.constEnd())
            return std::nullopt;
        return *found;
    };

    PageInfo info;
    QSet<QUrl> taken;
    auto add = [&info, &taken, &base](const std::optional<QString> &text) {
        if (!text || text->isEmpty())
            return;
        const QString trimmed = text->trimmed();
        if (trimmed.isEmpty())
            return;
        const QUrl reference(trimmed, QUrl::TolerantMode);
        if (!reference.isValid())
            return;
        const QUrl url = base.resolved(reference);
        if (!url.isValid() || isJunkImage(url) || taken.contains(url))
            return;
        taken.insert(url);
        info.images.append(url);
    };

    for (const char *key :
         {"og:image:secure_url", "og:image", "og:image:url", "twitter:image", "twitter:image:src", "image"})
        add(metaValue(key));
    for (const QString &tag : tags(QStringLiteral("link"), page)) {
        const Attributes attributes = attributesOf(tag);
        const auto href = attributes.constFind(QStringLiteral("href"));
        if (attributes.value(QStringLiteral("rel")).toLower() == QLatin1String("image_src") &&
            href != attributes.constEnd())
            add(decodeEntities(*href));
    }
    // A JSON member "image" whose value, or the first element of its array, is a web address.
    if (std::optional<QString> structured =
            firstCapture(QStringLiteral(R"re("image"\s*:\s*(?:\[\s*)?"(https?:[^"]+)")re"), page))
        add(structured->replace(QLatin1String("\\/"), QLatin1String("/")));
    if (info.images.isEmpty()) {
        const QStringList pictures = tags(QStringLiteral("img"), page);
        for (qsizetype i = 0; i < pictures.size() && i < 40 && info.images.size() < 3; ++i) {
            if (const std::optional<QString> source = bestSource(attributesOf(pictures.at(i))))
                add(decodeEntities(*source));
        }
    }

    std::optional<QString> title = metaValue("og:title");
    if (!title)
        title = metaValue("twitter:title");
    if (!title) {
        if (std::optional<QString> element =
                firstCapture(QStringLiteral(R"re(<title[^>]*>([^<]+)</title>)re"), page))
            title = decodeEntities(*element);
    }
    if (title)
        info.title = title->trimmed();

    std::optional<QString> amount = metaValue("product:price:amount");
    if (!amount)
        amount = metaValue("og:price:amount");
    if (!amount)
        amount = metaValue("price");
    if (!amount)
        amount =
            firstCapture(QStringLiteral(R"re("price"\s*:\s*"?([0-9][0-9.,\x{00A0}\x{202F} ]*))re"), page);

    std::optional<QString> currency = metaValue("product:price:currency");
    if (!currency)
        currency = metaValue("og:price:currency");
    if (!currency)
        currency = metaValue("pricecurrency");
    if (!currency)
        currency = firstCapture(QStringLiteral(R"re("priceCurrency"\s*:\s*"([A-Z]{3})")re"), page);

    if (amount)
        info.price = formatPrice(*amount, currency, locale);
    return info;
}

Fragment parseFragment(const QString &input)
{
    const QString html = wellFormed(input);
    Fragment fragment;
    for (const QString &tag : tags(QStringLiteral("img"), html)) {
        const Attributes attributes = attributesOf(tag);
        if (const std::optional<QString> source = bestSource(attributes)) {
            QString text = decodeEntities(*source);
            if (text.startsWith(QLatin1String("//")))
                text.prepend(QLatin1String("https:"));
            const QUrl url(text, QUrl::TolerantMode);
            if (url.isValid() && !url.scheme().isEmpty())
                fragment.imageURLs.append(url);
        }
        if (!fragment.alt) {
            const auto alt = attributes.constFind(QStringLiteral("alt"));
            if (alt != attributes.constEnd()) {
                const QString text = decodeEntities(*alt);
                if (!text.isEmpty())
                    fragment.alt = text;
            }
        }
    }
    for (const QString &tag : tags(QStringLiteral("a"), html)) {
        const Attributes attributes = attributesOf(tag);
        const auto href = attributes.constFind(QStringLiteral("href"));
        if (href == attributes.constEnd())
            continue;
        const QUrl url(decodeEntities(*href), QUrl::TolerantMode);
        if (!url.isValid())
            continue;
        if (isWebScheme(url.scheme()) && !isPictureExtension(pathExtension(url))) {
            fragment.link = url;
            break;
        }
    }
    return fragment;
}

std::optional<QString> nameFromImageURL(const QUrl &url)
{
    if (!isWebScheme(url.scheme()))
        return std::nullopt;
    QString path = url.path(QUrl::FullyEncoded);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    name = removingPercentEncoding(name).value_or(name);

    static const QRegularExpression widthPrefix = pattern(QStringLiteral(R"(^\d+px-)"), false);
    if (widthPrefix.isValid())
        name.remove(widthPrefix);
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    name = trimmedHorizontally(name);
    if (TextRules::looksLikeWords(name) && name.contains(QLatin1Char(' ')))
        return name;
    return std::nullopt;
}

std::optional<QByteArray> decodeDataURL(const QUrl &url)
{
    const QString text = url.toString(QUrl::FullyEncoded);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QString header = text.left(comma);
    const QString payload = text.mid(comma + 1);
    if (!header.contains(QLatin1String("image")))
        return std::nullopt;
    if (header.contains(QLatin1String(";base64")))
        return base64IgnoringUnknown(removingPercentEncoding(payload).value_or(payload));
    const std::optional<QString> plain = removingPercentEncoding(payload);
    if (!plain)
        return std::nullopt;
    return plain->toUtf8();
}

bool isImageData(const QByteArray &data)
{
    if (data.size() < 12)
        return false;
    const auto *b = reinterpret_cast<const unsigned char *>(data.constData());
    auto at = [b](int offset, std::initializer_list<unsigned char> bytes) {
        int i = offset;
        for (const unsigned char expected : bytes) {
            if (b[i++] != expected)
                return false;
        }
        return true;
    };
    return at(0, {0x89, 0x50, 0x4E, 0x47}) || at(0, {0xFF, 0xD8, 0xFF}) || at(0, {0x47, 0x49, 0x46}) ||
           (at(0, {0x52, 0x49, 0x46, 0x46}) && at(8, {0x57, 0x45, 0x42, 0x50})) ||
           at(4, {0x66, 0x74, 0x79, 0x70}) || at(0, {0x42, 0x4D});
}

} // namespace PageScraper
