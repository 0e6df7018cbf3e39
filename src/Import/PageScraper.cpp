/*
 * Finds picture addresses, a title, a price and a link in HTML by searching its text with regular
 * expressions; no document tree is built. The input first passes through wellFormed, then tags
 * cuts out the opening tags of one name, attributesOf turns each into a map of raw values, and
 * decodeEntities resolves the references in the values that get used. A page's declared metadata
 * comes before its img tags, which serve only when the metadata gave no picture. Calls share
 * nothing but constant tables and compiled patterns, and a pattern that does not compile counts as
 * finding nothing.
 */
#include "Import/PageScraper.h"

#include "Import/WebAddress.h"
#include "Support/TextRules.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <array>

namespace PageScraper {

namespace {

using Attributes = QHash<QString, QString>;

// Applied in this order by decodeEntities, and "&amp;" must stay last: "&amp;lt;" then becomes the
// text "&lt;", whereas an earlier "&amp;" would leave a "&lt;" for its own entry to turn into "<".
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

// Compared with a lower-cased address in isJunkImage, so an entry with a capital letter would not
// match.
constexpr std::array<const char *, 9> junkWords{"captcha", "logo",      "sprite", "favicon", "pixel",
                                                "spacer",  "blank.gif", ".svg",   "icon"};

// The Unicode option makes \s, \b and \d follow Unicode classes, so a no-break space counts as
// space in every pattern here.
QRegularExpression pattern(const QString &source, bool caseless)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseless)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(source, options);
}

// Group 1 is the attribute's name; the value lands in group 2 when double-quoted, 3 when
// single-quoted, 4 when bare: src='a.png' fills 1 and 3. The raw string needs its own delimiter
// because the pattern itself contains a parenthesis followed by a quote.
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
        // The copy is made at the first lone surrogate only, so well-formed text is returned as it
        // came. One code unit replaces one, which keeps the index i valid in both strings.
        if (lone && out.isNull())
            out = text;
        if (lone)
            out[i] = QChar::ReplacementCharacter;
    }
    return out.isNull() ? text : out;
}

// No-break spaces (U+00A0, U+202F) are in the Separator_Space category and count; line breaks do
// not.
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

// The full text of every opening tag of that name, in document order.
QStringList tags(const QString &name, const QString &text)
{
    QStringList found;
    // The \b keeps "a" from matching "<abbr>". The name goes into the pattern unescaped, so it
    // must hold no regex characters.
    const QRegularExpression regex = pattern(QLatin1Char('<') + name + QStringLiteral(R"(\b[^>]*>)"), true);
    if (!regex.isValid())
        return found;
    auto it = regex.globalMatch(text);
    while (it.hasNext())
        found.append(it.next().captured(0));
    return found;
}

// Names are lower-cased, so look them up in lower case; values keep their character references,
// for the caller to decode. When a name occurs twice, the later value replaces the earlier one.
Attributes attributesOf(const QString &tag)
{
    Attributes attributes;
    const QRegularExpression &regex = attributeRegex();
    if (!regex.isValid())
        return attributes;
    auto it = regex.globalMatch(tag);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Looks for the group that took part in the match rather than for one with text, so that
        // alt="" is kept as an attribute with an empty value.
        int group = 2;
        while (group <= 4 && !match.hasCaptured(group))
            ++group;
        if (group > 4)
            continue;
        attributes.insert(match.captured(1).toLower(), match.captured(group));
    }
    return attributes;
}

// Picks one raw address for an img tag: a candidate from the set first, then the single-address
// attributes in the order listed below. An empty or blank set falls through to those.
std::optional<QString> bestSource(const Attributes &attributes)
{
    const QString setName = attributes.contains(QStringLiteral("srcset")) ? QStringLiteral("srcset")
                                                                          : QStringLiteral("data-srcset");
    const auto set = attributes.constFind(setName);
    if (set != attributes.constEnd()) {
        QString last;
        bool kept = false;
        // The last candidate wins and the descriptors are not compared: "a.jpg 480w, b.jpg 960w"
        // gives "b.jpg", the part before the first space of the last piece.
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

// The words are sought in the whole address, host and query included, not just in the file name.
bool isJunkImage(const QUrl &url)
{
    const QString text = url.toString(QUrl::FullyEncoded).toLower();
    for (const char *word : junkWords) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// The source must have a group 1, which is what is returned. Matching ignores case, so [A-Z] in a
// source accepts small letters too.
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
    // Most text has no numeric reference and is spared the second pass.
    if (!text.contains(QLatin1String("&#")))
        return text;

    static const QRegularExpression numeric = pattern(QStringLiteral("&#(x?)([0-9a-fA-F]+);"), false);
    if (!numeric.isValid())
        return text;
    QString out;
    out.reserve(text.size());
    // End of the last reference handled; the text between it and the next match is copied over
    // unchanged.
    qsizetype copied = 0;
    auto it = numeric.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out.append(QStringView(text).mid(copied, match.capturedStart(0) - copied));
        copied = match.capturedEnd(0);
        bool ok = false;
        const uint value = match.capturedView(2).toUInt(&ok, match.capturedView(1) == u"x" ? 16 : 10);
        // A number that does not parse, lies above 0x10FFFF or is a surrogate adds nothing, and
        // its reference vanishes since copied is already past it. "&#x41;" is read in base 16 as
        // 65 and gives "A"; "&#55357;" is 0xD83D, a surrogate, and is dropped.
        if (ok && value < 0x110000 && (value < 0xD800 || value > 0xDFFF)) {
            const char32_t scalar = value;
            out.append(QString::fromUcs4(&scalar, 1));
        }
    }
    out.append(QStringView(text).mid(copied));
    return out;
}

// Each item is sought from several sources in order of preference, and a later source is consulted
// only for what is still lacking; pictures alone gather from all the declared sources. Relative
// addresses are resolved against base.
PageInfo parsePage(const QString &input, const QUrl &base, const QLocale &locale)
{
    const QString page = wellFormed(input);

    QHash<QString, QString> meta;
    for (const QString &tag : tags(QStringLiteral("meta"), page)) {
        const Attributes attributes = attributesOf(tag);
        // The key is taken from property, else name, else itemprop, so one map serves all three
        // ways of declaring metadata.
        auto key = attributes.constFind(QStringLiteral("property"));
        if (key == attributes.constEnd())
            key = attributes.constFind(QStringLiteral("name"));
        if (key == attributes.constEnd())
            key = attributes.constFind(QStringLiteral("itemprop"));
        const auto content = attributes.constFind(QStringLiteral("content"));
        if (key == attributes.constEnd() || content == attributes.constEnd())
            continue;
        const QString lowered = key->toLower();
        // The first tag with a given key wins; later ones are ignored.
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
    // The one way into info.images: it skips missing, blank, invalid and junk addresses as well as
    // repeats. The duplicate test comes after resolving, so a relative and an absolute form of the
    // same address count as one.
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

    // The order of these keys is the order of the pictures in the result, hence the preference
    // among them.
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
    // Last resort when nothing was declared. At most the first 40 img tags are examined, and the
    // search stops at 3 pictures; a rejected picture uses up one of the 40 but none of the 3.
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
    // Metadata values were decoded when stored, so only the title element's text is decoded here.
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
    // The closing quote right after price keeps "priceCurrency" from matching. The capture starts
    // at a digit and runs over digits, points, commas and spaces: "price": "1 299,00" gives "1
    // 299,00".
    if (!amount)
        amount =
            firstCapture(QStringLiteral(R"re("price"\s*:\s*"?([0-9][0-9.,\x{00A0}\x{202F} ]*))re"), page);

    std::optional<QString> currency = metaValue("product:price:currency");
    if (!currency)
        currency = metaValue("og:price:currency");
    // Stored keys are lower-cased, so the itemprop priceCurrency has to be asked for in this form.
    if (!currency)
        currency = metaValue("pricecurrency");
    if (!currency)
        currency = firstCapture(QStringLiteral(R"re("priceCurrency"\s*:\s*"([A-Z]{3})")re"), page);

    // A currency without an amount gives no price; an amount without a currency is still passed on
    // for formatting.
    if (amount)
        info.price = formatPrice(*amount, currency, locale);
    return info;
}

// No base address is known here, so a relative picture address is dropped for want of a scheme.
// Unlike parsePage, it keeps repeats and does not filter junk.
Fragment parseFragment(const QString &input)
{
    const QString html = wellFormed(input);
    Fragment fragment;
    for (const QString &tag : tags(QStringLiteral("img"), html)) {
        const Attributes attributes = attributesOf(tag);
        if (const std::optional<QString> source = bestSource(attributes)) {
            QString text = decodeEntities(*source);
            // An address starting with "//" has a host but no scheme; "https:" completes it so
            // that it passes the scheme test below.
            if (text.startsWith(QLatin1String("//")))
                text.prepend(QLatin1String("https:"));
            const QUrl url(text, QUrl::TolerantMode);
            if (url.isValid() && !url.scheme().isEmpty())
                fragment.imageURLs.append(url);
        }
        // The first alt text that is not empty is kept, even when its tag gave no usable picture
        // address.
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
        if (WebAddress::isWeb(url) && !WebAddress::isPictureExtension(WebAddress::pathExtension(url))) {
            fragment.link = url;
            break;
        }
    }
    return fragment;
}

// Guesses a name from the last part of the path: "/a/320px-Blue_tea_pot.jpg" becomes
// "320px-Blue_tea_pot", then "Blue_tea_pot", then "Blue tea pot". A single word is refused, as the
// result must contain a space.
std::optional<QString> nameFromImageURL(const QUrl &url)
{
    if (!WebAddress::isWeb(url))
        return std::nullopt;
    // The path stays encoded until its last part is cut out, so an encoded slash (%2F) within the
    // name does not split it.
    QString path = url.path(QUrl::FullyEncoded);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is not taken for the start of an extension, which would leave an empty
    // name.
    if (dot > 0)
        name.truncate(dot);
    name = WebAddress::percentDecoded(name).value_or(name);

    static const QRegularExpression widthPrefix = pattern(QStringLiteral(R"(^\d+px-)"), false);
    if (widthPrefix.isValid())
        name.remove(widthPrefix);
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    name = trimmedHorizontally(name);
    if (TextRules::looksLikeWords(name) && name.contains(QLatin1Char(' ')))
        return name;
    return std::nullopt;
}

bool isImageData(const QByteArray &data)
{
    // The lambda below checks no bounds; 12 bytes are what its furthest test needs, 4 bytes from
    // offset 8.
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
    // WebP needs both marks, at 0 and at 8, because the first belongs to a container other formats
    // share. The ISO media mark starts at 4, after the box's length.
    return at(0, {0x89, 0x50, 0x4E, 0x47}) || at(0, {0xFF, 0xD8, 0xFF}) || at(0, {0x47, 0x49, 0x46}) ||
           (at(0, {0x52, 0x49, 0x46, 0x46}) && at(8, {0x57, 0x45, 0x42, 0x50})) ||
           at(4, {0x66, 0x74, 0x79, 0x70}) || at(0, {0x42, 0x4D});
}

} // namespace PageScraper
