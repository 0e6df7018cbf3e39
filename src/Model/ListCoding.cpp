/*
 * Turns ids and dates into text and back, judges picture names, and words the error for a list
 * over a limit. The parsers are strict: they check the shape of the text character by character
 * before Qt builds a value, and give none for anything else. parseDate() reads its fixed part
 * through digitsAt() and leaves the end of the text to zoneOffset(). Both date functions work in
 * UTC and keep to the years 1 to 9999, so a date that was read can be written again.
 */
#include "Model/ListCoding.h"

// The text forms shared by list files and the other records: ids, dates, picture names.

namespace {

bool isHexDigit(QChar c)
{
    // Compared by hand to stay within ASCII: QChar::isDigit() would also take digits of other
    // scripts.
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Reads exactly count ASCII digits at text[at...]; -1 when they are not all digits.
int digitsAt(const QString &text, qsizetype at, int count)
{
    // The caller makes sure that at + count stays within the text. No run of digits gives -1, so
    // it cannot be mistaken for a value.
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t u = text.at(at + i).unicode();
        if (u < '0' || u > '9')
            return -1;
        value = value * 10 + (u - '0');
    }
    return value;
}

// The offset from UTC in seconds of a zone written from text[at] to the end ("Z" or ±HH:mm), or none.
std::optional<int> zoneOffset(const QString &text, qsizetype at)
{
    const auto is = [&text](qsizetype i, char c) { return text.at(i) == QLatin1Char(c); };
    const qsizetype rest = text.size() - at;
    // The length is tested before any character is read, so an empty rest gives none without
    // reading past the end.
    if (rest == 1 && (is(at, 'Z') || is(at, 'z')))
        return 0;
    if (rest != 6 || !(is(at, '+') || is(at, '-')) || !is(at + 3, ':'))
        return std::nullopt;
    const int hours = digitsAt(text, at + 1, 2);
    const int minutes = digitsAt(text, at + 4, 2);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return std::nullopt;
    // "-05:30" gives (5 * 60 + 30) * 60 = 19800, then -19800.
    return (hours * 60 + minutes) * 60 * (is(at, '-') ? -1 : 1);
}

} // namespace

namespace ListCoding {

namespace {

QString tooLargeText(TooLarge::Limit limit, qint64 found)
{
    using Limit = TooLarge::Limit;
    // 4000 gifts against a limit of 120 give "liste trop grande : 4000 cadeaux, 120 au plus".
    const auto said = [found](const char *what, qint64 most) {
        return QStringLiteral("liste trop grande : ") + QString::number(found) + QLatin1Char(' ') +
               QString::fromUtf8(what) + QStringLiteral(", ") + QString::number(most) +
               QStringLiteral(" au plus");
    };
    switch (limit) {
    case Limit::fileBytes:
        return said("octets", Limits::fileBytes);
    case Limit::gifts:
        return said("cadeaux", qint64(Limits::gifts));
    case Limit::stickers:
        return said("gommettes", qint64(Limits::stickers));
    case Limit::polygonPoints:
        return said("points de découpe pour un cadeau", qint64(Limits::polygonPoints));
    case Limit::textLength:
        return said("caractères dans un texte", Limits::textLength);
    }
    return {};
}

} // namespace

TooLarge::TooLarge(Limit limit, qint64 found)
    : DecodeError(tooLargeText(limit, found).toStdString()), limit(limit), found(found)
{}

QString uuidText(const QUuid &id)
{
    // Qt writes the digits in lower case.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    // QUuid::fromString() takes other forms too and answers a malformed text with a null id, so
    // the shape is settled here first.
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
    // Tested after the move to UTC, which can change the year: 9999-12-31T23:30 at one hour behind
    // UTC falls in the year 10000.
    if (day.year() < 1 || day.year() > 9999)
        return {};
    char buffer[21];
    // Fills its width from the right, so the zeros in front come by themselves: 7 over two places
    // writes '7', then '0'.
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
    // The length is given because the buffer holds no terminating NUL.
    return QString::fromLatin1(buffer, 20);
}

std::optional<QDateTime> parseDate(const QString &text)
{
    // yyyy-MM-ddTHH:mm:ss[.fraction](Z|+HH:mm|-HH:mm)
    if (text.size() < 20)
        return std::nullopt;
    // The length test leaves 19 characters for the date and time and at least one for what
    // follows, so reads up to index 19 stay in range.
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
        // Refuses a point with no digit after it, and a fraction that ends the text with no zone.
        if (i == digitsStart || i >= text.size())
            return std::nullopt;
    }
    const std::optional<int> offset = zoneOffset(text, i);
    if (!offset)
        return std::nullopt;

    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Days such as 30 February stop here, and so does a leap second, as QTime ends at 59.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Local time is UTC plus the offset, hence the minus: 12:00:00+02:00 becomes 10:00:00. This
    // too can cross into another year.
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-*offset);
    // Only instants the writer can write back.
    if (utc.date().year() < 1 || utc.date().year() > 9999)
        return std::nullopt;
    return utc;
}

bool isSafePictureName(const QString &name)
{
    // Refusing a leading point also rules out "." and "..", which name folders.
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace ListCoding
