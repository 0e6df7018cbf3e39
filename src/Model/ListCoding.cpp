#include "Model/ListCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// ---- Writing ----------------------------------------------------------------------------------

// Bytes written straight into one QByteArray, grown by doubling; take() hands it over.
class Buffer {
public:
    explicit Buffer(qsizetype expected) : bytes(std::max<qsizetype>(expected, 64), Qt::Uninitialized) {}

    void push_back(char c)
    {
        reserve(1);
        bytes.data()[length++] = c;
    }
    void append(const char *text, qsizetype count)
    {
        reserve(count);
        std::memcpy(bytes.data() + length, text, std::size_t(count));
        length += count;
    }
    void append(const char *text) { append(text, qsizetype(std::strlen(text))); }
    void append(qsizetype count, char c)
    {
        reserve(count);
        std::memset(bytes.data() + length, c, std::size_t(count));
        length += count;
    }
    QByteArray take()
    {
        bytes.truncate(length);
        return std::move(bytes);
    }

private:
    QByteArray bytes;
    qsizetype length = 0;

    void reserve(qsizetype count)
    {
        if (length + count > bytes.size())
            bytes.resize(std::max(bytes.size() * 2, length + count));
    }
};

// Pretty printer: two-space indent, "key" : value, points on one line, empty arrays as [].
class Writer {
public:
    explicit Writer(qsizetype expected) : out(expected) {}

    Buffer out;

    void beginObject()
    {
        out.push_back('{');
        ++depth;
        first = true;
    }
    void endObject() { close('}'); }
    void beginArray()
    {
        out.push_back('[');
        ++depth;
        first = true;
    }
    void endArray() { close(']'); }

    void key(const char *name)
    {
        separate();
        out.push_back('"');
        out.append(name);
        out.append("\" : ");
    }
    void element() { separate(); }

    void string(const QString &text) { appendJsonString(out, text); }
    void number(double value)
    {
        if (value == 0)
            value = 0; // -0 is written as 0: equal values, equal bytes
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr - buffer);
    }
    void point(Point p)
    {
        out.push_back('[');
        number(p.x);
        out.append(", ");
        number(p.y);
        out.push_back(']');
    }

    static void appendJsonString(Buffer &out, const QString &text)
    {
        static const char hex[] = "0123456789abcdef";
        const QByteArray utf8 = text.toUtf8();
        out.push_back('"');
        for (const char ch : utf8) {
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '/':
                out.append("\\/");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                if (c < 0x20) {
                    const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                    out.append(escape, sizeof escape);
                } else {
                    out.push_back(ch);
                }
            }
        }
        out.push_back('"');
    }

private:
    int depth = 0;
    bool first = true;

    void newline()
    {
        out.push_back('\n');
        out.append(qsizetype(depth) * 2, ' ');
    }
    void separate()
    {
        if (!first)
            out.push_back(',');
        first = false;
        newline();
    }
    void close(char bracket)
    {
        --depth;
        if (!first)
            newline();
        out.push_back(bracket);
        first = false;
    }
};

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

bool isFinite(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

const Point pageCenter{300, 424};

QString requiredDateText(const QDateTime &date)
{
    QString text = ListCoding::dateText(date);
    if (text.isEmpty())
        throw ListCoding::EncodeError("date without a written form");
    return text;
}

// Keys in sorted order.
void writeItem(Writer &w, const WishItem &item)
{
    w.beginObject();
    w.key("addedAt");
    w.string(requiredDateText(item.addedAt));
    w.key("center");
    w.point(isFinite(item.center) ? item.center : pageCenter);
    w.key("cutPolygon");
    w.beginArray();
    bool polygonFinite = true;
    for (const Point &p : item.cutPolygon)
        polygonFinite = polygonFinite && isFinite(p);
    if (polygonFinite) {
        for (const Point &p : item.cutPolygon) {
            w.element();
            w.point(p);
        }
    }
    w.endArray();
    w.key("id");
    w.string(ListCoding::uuidText(item.id));
    w.key("imageAspect");
    w.number(finiteOr(item.imageAspect, 1));
    w.key("imageFile");
    w.string(item.imageFile);
    w.key("link");
    w.string(item.link);
    w.key("price");
    w.string(item.price);
    w.key("rotation");
    w.number(finiteOr(item.rotation, 0));
    w.key("tape");
    w.string(toString(item.tape));
    w.key("tapeAngle");
    w.number(finiteOr(item.tapeAngle, 0));
    w.key("tapeOffset");
    w.number(finiteOr(item.tapeOffset, 0));
    w.key("title");
    w.string(item.title);
    w.key("width");
    w.number(finiteOr(item.width, 180));
    w.endObject();
}

bool isWritable(const Sticker &sticker)
{
    return isFinite(sticker.center) && std::isfinite(sticker.size) && std::isfinite(sticker.rotation);
}

void writeSticker(Writer &w, const Sticker &sticker)
{
    w.beginObject();
    w.key("center");
    w.point(sticker.center);
    w.key("id");
    w.string(ListCoding::uuidText(sticker.id));
    w.key("kind");
    w.string(toString(sticker.kind));
    w.key("rotation");
    w.number(sticker.rotation);
    w.key("size");
    w.number(sticker.size);
    w.endObject();
}

// ---- Reading ----------------------------------------------------------------------------------

// Strings as read may hold unpaired surrogates from \u escapes; keep only well-formed text.
QString wellFormed(QString text)
{
    if (text.isValidUtf16())
        return text;
    return QString::fromUtf8(text.toUtf8());
}

std::optional<QString> stringIn(const QJsonObject &o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return wellFormed(v.toString());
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

std::optional<QUuid> uuidIn(const QJsonObject &o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return ListCoding::parseUuid(v.toString());
}

std::optional<std::vector<Point>> polygonIn(const QJsonValue &v)
{
    if (!v.isArray())
        return std::nullopt;
    const QJsonArray a = v.toArray();
    std::vector<Point> polygon;
    polygon.reserve(std::size_t(a.size()));
    for (const QJsonValue &element : a) {
        const std::optional<Point> p = pointIn(element);
        if (!p)
            return std::nullopt;
        polygon.push_back(*p);
    }
    return polygon;
}

std::optional<WishItem> readItem(const QJsonValue &value, const QDateTime &now)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const std::optional<QString> imageFile = stringIn(o, QLatin1String("imageFile"));
    if (!imageFile)
        return std::nullopt;

    WishItem item;
    if (const auto id = uuidIn(o, QLatin1String("id")))
        item.id = *id;
    item.imageFile = *imageFile;
    item.imageAspect = numberIn(o, QLatin1String("imageAspect")).value_or(1);
    item.cutPolygon = polygonIn(o.value(QLatin1String("cutPolygon"))).value_or(std::vector<Point>{});
    item.center = pointIn(o.value(QLatin1String("center"))).value_or(pageCenter);
    item.width = numberIn(o, QLatin1String("width")).value_or(180);
    item.rotation = numberIn(o, QLatin1String("rotation")).value_or(0);
    item.title = stringIn(o, QLatin1String("title")).value_or(QString());
    item.price = stringIn(o, QLatin1String("price")).value_or(QString());
    item.link = stringIn(o, QLatin1String("link")).value_or(QString());
    if (const auto tape = stringIn(o, QLatin1String("tape")))
        item.tape = tapeStyleFrom(*tape).value_or(TapeStyle::scotch);
    item.tapeAngle = numberIn(o, QLatin1String("tapeAngle")).value_or(0);
    item.tapeOffset = numberIn(o, QLatin1String("tapeOffset")).value_or(0);
    const std::optional<QString> added = stringIn(o, QLatin1String("addedAt"));
    item.addedAt = (added ? ListCoding::parseDate(*added) : std::nullopt).value_or(now);
    return item;
}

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
    constexpr long long limit = 1'000'000'000'000LL;
    if (p < end && *p == '-')
        ++p;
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
        if (c == '"') {
            const char *start = p++;
            while (p < end && *p != '"')
                p += (*p == '\\' && p + 1 < end) ? 2 : 1;
            if (p < end)
                ++p;
            out.append(start, p - start);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const char *start = p++;
            while (p < end && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' || *p == '+' ||
                               *p == '-'))
                ++p;
            double value;
            const auto result = std::from_chars(start, p, value);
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

WishList read(const QByteArray &bytes)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::IllegalNumber)
        document = QJsonDocument::fromJson(withOutOfRangeNumbersReplaced(bytes), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw ListCoding::DecodeError("not a JSON object");
    const QJsonObject o = document.object();

    QDateTime now = QDateTime::currentDateTimeUtc();
    now = now.addMSecs(-now.time().msec());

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
    if (const auto paper = stringIn(o, QLatin1String("paper")))
        list.paper = paperStyleFrom(*paper).value_or(PaperStyle::seyes);

    const QJsonValue items = o.value(QLatin1String("items"));
    if (items.isArray()) {
        const QJsonArray array = items.toArray();
        list.items.reserve(std::size_t(array.size()));
        for (const QJsonValue &element : array) {
            if (auto item = readItem(element, now))
                list.items.push_back(std::move(*item));
        }
    }
    const QJsonValue stickers = o.value(QLatin1String("stickers"));
    if (stickers.isArray()) {
        const QJsonArray array = stickers.toArray();
        list.stickers.reserve(std::size_t(array.size()));
        for (const QJsonValue &element : array) {
            if (auto sticker = readSticker(element))
                list.stickers.push_back(*sticker);
        }
    }
    return list;
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Reads exactly count ASCII digits at text[at...]; -1 when they are not all digits.
int digitsAt(const QString &text, qsizetype at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t u = text.at(at + i).unicode();
        if (u < '0' || u > '9')
            return -1;
        value = value * 10 + (u - '0');
    }
    return value;
}

} // namespace

namespace ListCoding {

QByteArray encode(const WishList &list)
{
    std::size_t points = 0;
    for (const WishItem &item : list.items)
        points += item.cutPolygon.size();
    Writer w(qsizetype(1024 + 600 * list.items.size() + 160 * list.stickers.size() + 56 * points));

    w.beginObject();
    w.key("greeting");
    w.string(list.greeting);
    w.key("id");
    w.string(uuidText(list.id));
    w.key("items");
    w.beginArray();
    for (const WishItem &item : list.items) {
        w.element();
        writeItem(w, item);
    }
    w.endArray();
    w.key("message");
    w.string(list.message);
    w.key("paper");
    w.string(toString(list.paper));
    w.key("signature");
    w.string(list.signature);
    w.key("stickers");
    w.beginArray();
    for (const Sticker &sticker : list.stickers) {
        if (!isWritable(sticker))
            continue;
        w.element();
        writeSticker(w, sticker);
    }
    w.endArray();
    w.key("title");
    w.string(list.title);
    w.endObject();
    return w.out.take();
}

WishList decode(const QByteArray &bytes)
{
    return read(bytes);
}

WishList decode(const QByteArray &bytes, const QUuid &idFromFileName)
{
    WishList list = read(bytes);
    list.id = idFromFileName;
    return list;
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text.at(i) != QLatin1Char('-') : !isHexDigit(text.at(i)))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

QString dateText(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    const QDateTime utc = date.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    if (day.year() < 1 || day.year() > 9999)
        return {};
    char buffer[21];
    auto put = [&buffer](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            buffer[at + i] = char('0' + value % 10);
            value /= 10;
        }
    };
    put(0, day.year(), 4);
    buffer[4] = '-';
    put(5, day.month(), 2);
    buffer[7] = '-';
    put(8, day.day(), 2);
    buffer[10] = 'T';
    put(11, time.hour(), 2);
    buffer[13] = ':';
    put(14, time.minute(), 2);
    buffer[16] = ':';
    put(17, time.second(), 2);
    buffer[19] = 'Z';
    return QString::fromLatin1(buffer, 20);
}

std::optional<QDateTime> parseDate(const QString &text)
{
    // yyyy-MM-ddTHH:mm:ss[.fraction](Z|+HH:mm|-HH:mm)
    if (text.size() < 20)
        return std::nullopt;
    auto at = [&text](qsizetype i, char c) { return text.at(i) == QLatin1Char(c); };
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || !at(4, '-') ||
        !at(7, '-') || !(at(10, 'T') || at(10, 't')) || !at(13, ':') || !at(16, ':'))
        return std::nullopt;

    qsizetype i = 19;
    if (at(i, '.')) {
        ++i;
        const qsizetype digitsStart = i;
        while (i < text.size() && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9')
            ++i;
        if (i == digitsStart || i >= text.size())
            return std::nullopt;
    }
    int offset = 0;
    const qsizetype rest = text.size() - i;
    if (rest == 1 && (at(i, 'Z') || at(i, 'z'))) {
        offset = 0;
    } else if (rest == 6 && (at(i, '+') || at(i, '-')) && at(i + 3, ':')) {
        const int hours = digitsAt(text, i + 1, 2);
        const int minutes = digitsAt(text, i + 4, 2);
        if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
            return std::nullopt;
        offset = (hours * 60 + minutes) * 60 * (at(i, '-') ? -1 : 1);
    } else {
        return std::nullopt;
    }

    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-offset);
    // Only instants the writer can write back.
    if (utc.date().year() < 1 || utc.date().year() > 9999)
        return std::nullopt;
    return utc;
}

QByteArray jsonString(const QString &text)
{
    Buffer out(text.size() + 2);
    Writer::appendJsonString(out, text);
    return out.take();
}

bool isSafePictureName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace ListCoding
