/*
 * Turns the bytes of a list file into a WishList, refusing as little as it can. Each public
 * decoder calls read(), which takes the top-level object from documentObject(), fills the list's
 * own fields, and passes the two arrays through elementsIn() to readItem() and readSticker().
 * Damage inside a field costs that field or its element: a default stands in, or the element is
 * left out. Two failures end the reading by exception: DecodeError when no JSON object can be had,
 * and TooLarge when a limit is passed. Nothing is kept from one call to the next.
 */
#include "Model/ListCoding.h"

#include "Import/ScissorPath.h"
#include "Model/Sheet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <algorithm>
#include <charconv>
#include <cmath>

// The lenient reader of list files.

namespace {

// Strings as read may hold unpaired surrogates from \u escapes; keep only well-formed text.
QString wellFormed(QString text)
{
    // The trip through UTF-8 below substitutes lone surrogates, which have no UTF-8 form; text
    // without any skips the conversion.
    if (text.isValidUtf16())
        return text;
    return QString::fromUtf8(text.toUtf8());
}

using ListCoding::TooLarge;
namespace Limits = ListCoding::Limits;

// A missing key and a value of another type give the same empty result, so callers need a single
// fallback. A text over the limit throws instead, which refuses the whole list and not just the
// field; its length counts UTF-16 units.
std::optional<QString> stringIn(const QJsonObject &o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    QString text = v.toString();
    if (text.size() > Limits::textLength)
        throw TooLarge(TooLarge::Limit::textLength, text.size());
    return wellFormed(std::move(text));
}

std::optional<double> numberIn(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<double> numberIn(const QJsonObject &o, QLatin1String key)
{
    return numberIn(o.value(key));
}

std::optional<Point> pointIn(const QJsonValue &v)
{
    if (!v.isArray())
        return std::nullopt;
    const QJsonArray a = v.toArray();
    if (a.size() < 2)
        return std::nullopt;
    const std::optional<double> x = numberIn(a.at(0));
    const std::optional<double> y = numberIn(a.at(1));
    if (!x || !y)
        return std::nullopt;
    return Point{*x, *y};
}

// An id that is absent, not a string or not parseable gives none; what that costs is for the
// caller to decide: readSticker() drops the sticker, readItem() keeps the gift.
std::optional<QUuid> uuidIn(const QJsonObject &o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return ListCoding::parseUuid(v.toString());
}

// One unreadable point discards the whole outline, since leaving it out would silently change the
// shape. The caller then reads the gift as having no outline.
std::optional<std::vector<Point>> polygonIn(const QJsonValue &v)
{
    if (!v.isArray())
        return std::nullopt;
    const QJsonArray a = v.toArray();
    // Counted on the raw array before a single point is read, so unreadable points count towards
    // the limit and an oversized outline costs no conversion.
    if (std::size_t(a.size()) > Limits::polygonPoints)
        throw TooLarge(TooLarge::Limit::polygonPoints, a.size());
    ScissorPath::Polygon outline;
    outline.reserve(std::size_t(a.size()));
    for (const QJsonValue &element : a) {
        const std::optional<Point> p = pointIn(element);
        if (!p)
            return std::nullopt;
        outline.push_back({p->x, p->y});
    }
    // Jagged beyond what a cut shows: read as the hull around it.
    std::vector<Point> polygon;
    polygon.reserve(outline.size());
    for (const ScissorPath::Point &p : ScissorPath::asCut(outline))
        polygon.push_back({p.x, p.y});
    return polygon;
}

// Only imageFile is required. The other fields have fallbacks, so a gift survives damage to them,
// but a text or outline over its limit still throws through here and refuses the list.
std::optional<WishItem> readItem(const QJsonValue &value, const QDateTime &now)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const std::optional<QString> imageFile = stringIn(o, QLatin1String("imageFile"));
    if (!imageFile)
        return std::nullopt;

    WishItem item;
    // Without a readable id the gift keeps the one a new WishItem starts with.
    if (const auto id = uuidIn(o, QLatin1String("id")))
        item.id = *id;
    item.imageFile = *imageFile;
    // The numeric fallbacks here and below (1, 180 and 0), like the centre of the sheet, are the
    // values the writer puts in place of numbers that are not finite; change both sides together.
    item.imageAspect = numberIn(o, QLatin1String("imageAspect")).value_or(1);
    item.cutPolygon = polygonIn(o.value(QLatin1String("cutPolygon"))).value_or(std::vector<Point>{});
    item.center = pointIn(o.value(QLatin1String("center"))).value_or(Sheet::centre);
    item.width = numberIn(o, QLatin1String("width")).value_or(180);
    item.rotation = numberIn(o, QLatin1String("rotation")).value_or(0);
    item.title = stringIn(o, QLatin1String("title")).value_or(QString());
    item.price = stringIn(o, QLatin1String("price")).value_or(QString());
    item.link = stringIn(o, QLatin1String("link")).value_or(QString());
    // A tape text that names no style becomes scotch, while a missing one leaves the style
    // WishItem starts with.
    if (const auto tape = stringIn(o, QLatin1String("tape")))
        item.tape = tapeStyleFrom(*tape).value_or(TapeStyle::scotch);
    item.tapeAngle = numberIn(o, QLatin1String("tapeAngle")).value_or(0);
    item.tapeOffset = numberIn(o, QLatin1String("tapeOffset")).value_or(0);
    const std::optional<QString> added = stringIn(o, QLatin1String("addedAt"));
    // The time comes from the caller, so gifts without a readable date in one file share the same
    // instant.
    item.addedAt = (added ? ListCoding::parseDate(*added) : std::nullopt).value_or(now);
    return item;
}

// Unlike a gift, a sticker has no fallbacks: all five fields must be readable or it is dropped.
std::optional<Sticker> readSticker(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto id = uuidIn(o, QLatin1String("id"));
    if (!id)
        return std::nullopt;
    const auto kindText = stringIn(o, QLatin1String("kind"));
    const auto kind = kindText ? stickerKindFrom(*kindText) : std::nullopt;
    if (!kind)
        return std::nullopt;
    const auto center = pointIn(o.value(QLatin1String("center")));
    if (!center)
        return std::nullopt;
    const auto size = numberIn(o, QLatin1String("size"));
    if (!size)
        return std::nullopt;
    const auto rotation = numberIn(o, QLatin1String("rotation"));
    if (!rotation)
        return std::nullopt;
    return Sticker{*id, *kind, *center, *size, *rotation};
}

// Whether a JSON number outside the range of a double is too small (it reads as zero) rather
// than too large: the decimal exponent of its first significant digit is negative.
bool roundsToZero(const char *p, const char *end)
{
    // Both counts are clamped here, so digits by the million cannot overflow them: the largest
    // step, limit * 10 + 9, still fits in a long long.
    constexpr long long limit = 1'000'000'000'000LL;
    if (p < end && *p == '-')
        ++p;
    // In 123e400 the digits after the 1 raise this to 2, and 2 + 400 = 402 means too large. In
    // 0.00123e-400 the zeros and the 1 after the point lower it to -3, and -3 - 400 = -403 means
    // zero.
    long long lead = 0; // exponent of the first significant digit, before the written exponent
    bool significant = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (significant)
            lead = std::min(lead + 1, limit);
        else
            significant = *p != '0';
    }
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
            // Digits after the first significant one do not change the magnitude; the loop below
            // steps over them to reach the exponent.
            if (significant)
                break;
            lead = std::max(lead - 1, -limit);
            significant = *p != '0';
        }
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
    }
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), limit);
        if (negative)
            exponent = -exponent;
    }
    // A number no double can hold lies hundreds of powers of ten from 1, so comparing with zero is
    // enough to tell the two sides apart.
    return lead + exponent < 0;
}

// The parser rejects a whole document for one number beyond the range of a double. A number too
// large is only an unreadable value, so it is replaced by null; one too small is the double zero.
// The document is then read again.
QByteArray withOutOfRangeNumbersReplaced(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    while (p < end) {
        const char c = *p;
        // Strings are copied whole, so that digits inside a title or a link are never taken for
        // numbers.
        if (c == '"') {
            const char *start = p++;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. The bound keeps a final lone backslash from carrying p past the end.
            while (p < end && *p != '"')
                p += (*p == '\\' && p + 1 < end) ? 2 : 1;
            if (p < end)
                ++p;
            out.append(start, p - start);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const char *start = p++;
            // The run is wider than a JSON number on purpose. In something like 1-2, from_chars
            // stops before p, the text is copied unchanged, and the parser still rejects it.
            while (p < end && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' || *p == '+' ||
                               *p == '-'))
                ++p;
            double value;
            const auto result = std::from_chars(start, p, value);
            // 1e999 becomes null, 2e-999 becomes 0 and -2e-999 becomes -0. A null then fails
            // numberIn(), so a gift's width, for instance, falls back to 180.
            if (result.ec == std::errc::result_out_of_range && result.ptr == p)
                out.append(roundsToZero(start, p) ? (*start == '-' ? "-0" : "0") : "null");
            else
                out.append(start, p - start);
        } else {
            out.append(c);
            ++p;
        }
    }
    return out;
}

// The document's object; throws DecodeError when there is none.
QJsonObject documentObject(const QByteArray &bytes)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // The second reading happens only for this error, so ordinary files are parsed once. It
    // overwrites error, and the check below therefore judges the last attempt.
    if (error.error == QJsonParseError::IllegalNumber)
        document = QJsonDocument::fromJson(withOutOfRangeNumbersReplaced(bytes), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw ListCoding::DecodeError("not a JSON object");
    return document.object();
}

// The readable elements of an array field, in order; none when the field is not an array. Throws
// TooLarge at the first readable element over most.
template <typename Element, typename ReadOne>
std::vector<Element> elementsIn(const QJsonObject &o, QLatin1String key, std::size_t most,
                                TooLarge::Limit limit, ReadOne readOne)
{
    std::vector<Element> elements;
    const QJsonValue value = o.value(key);
    if (!value.isArray())
        return elements;
    const QJsonArray array = value.toArray();
    // Bounded by the limit, so a huge array does not reserve more than may be kept.
    elements.reserve(std::min(std::size_t(array.size()), most));
    for (const QJsonValue &element : array) {
        if (std::optional<Element> read = readOne(element)) {
            // Tested before adding, so exactly most elements are accepted, and only readable ones
            // count: with most at 3, five elements of which two are unreadable pass. The size
            // reported is that of the whole array.
            if (elements.size() == most)
                throw TooLarge(limit, array.size());
            elements.push_back(std::move(*read));
        }
    }
    return elements;
}

// Reads a list with room for files' worth of gifts and stickers.
WishList read(const QByteArray &bytes, std::size_t files = 1)
{
    // Checked before parsing, so an oversized file costs no parsing.
    if (bytes.size() > Limits::fileBytes)
        throw TooLarge(TooLarge::Limit::fileBytes, bytes.size());
    const QJsonObject o = documentObject(bytes);
    QDateTime now = QDateTime::currentDateTimeUtc();
    // Fallback dates carry whole seconds: 12:00:05.678 becomes 12:00:05.000.
    now = now.addMSecs(-now.time().msec());

    // Starting from a new list means that a field missing or of the wrong type keeps the new
    // list's value, while a readable one replaces it, even when it is an empty string.
    WishList list = WishList::makeNew();
    if (const auto id = uuidIn(o, QLatin1String("id")))
        list.id = *id;
    if (const auto text = stringIn(o, QLatin1String("title")))
        list.title = *text;
    if (const auto text = stringIn(o, QLatin1String("greeting")))
        list.greeting = *text;
    if (const auto text = stringIn(o, QLatin1String("message")))
        list.message = *text;
    if (const auto text = stringIn(o, QLatin1String("signature")))
        list.signature = *text;
    // An unknown paper name becomes seyes; a missing one keeps the paper of a new list.
    if (const auto paper = stringIn(o, QLatin1String("paper")))
        list.paper = paperStyleFrom(*paper).value_or(PaperStyle::seyes);
    // Only the counts of gifts and stickers grow with files; the limits on bytes, texts and
    // outlines stay those of a single file.
    list.items = elementsIn<WishItem>(o, QLatin1String("items"), files * Limits::gifts, TooLarge::Limit::gifts,
                                      [&now](const QJsonValue &v) { return readItem(v, now); });
    list.stickers = elementsIn<Sticker>(o, QLatin1String("stickers"), files * Limits::stickers,
                                        TooLarge::Limit::stickers, readSticker);
    return list;
}

} // namespace

namespace ListCoding {

WishList decode(const QByteArray &bytes)
{
    return read(bytes);
}

// For content that may hold several files' worth of gifts and stickers, which decode() would
// refuse as too large.
WishList decodeKept(const QByteArray &bytes)
{
    return read(bytes, Limits::keptFiles);
}

WishList decode(const QByteArray &bytes, const QUuid &idFromFileName)
{
    WishList list = read(bytes);
    // Set after the reading, so the file's name wins over an id written inside it.
    list.id = idFromFileName;
    return list;
}

} // namespace ListCoding
