/*
 * Turns counts, titles and dates into the height and texts of a list. The longest path is
 * relativeDate(): it orders the two moments, takes the largest whole unit between them and has the
 * locale's ICU formatter word it, giving an empty string if a step fails.
 */
#include "Views/Popovers/LibraryFormat.h"

#include "Support/Langue.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace LibraryFormat {

double scrollHeight(int count, double caption)
{
    // The caption brings a gap of its own only when there is one; an empty list still gets the
    // height of one row.
    const double captionSlot = caption > 0 ? caption + rowSpacing : 0;
    return std::min(std::max(count, 1) * rowSlot + captionSlot, maxScrollHeight);
}

QString rowTitle(const QString &storedTitle)
{
    return storedTitle.isEmpty() ? Langue::texte(QStringLiteral("Hollyquill")) : storedTitle;
}

QString count(int giftCount, const QLocale &locale)
{
    return locale.toString(giftCount);
}

namespace {

struct Offset {
    int amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
};

// Whole calendar units from `from` to `to` (to not earlier), the largest unit first.
Offset largestUnit(const QDateTime &from, const QDateTime &to)
{
    int years = 0;
    while (from.addYears(years + 1) <= to)
        ++years;
    if (years > 0)
        return {years, UDAT_REL_UNIT_YEAR};
    // Each try counts from the original date, so a short month does not shift later ones: from 31
    // January, one month gives the end of February but two give 31 March.
    int months = 0;
    while (from.addMonths(months + 1) <= to)
        ++months;
    if (months > 0)
        return {months, UDAT_REL_UNIT_MONTH};
    const qint64 seconds = from.secsTo(to);
    const std::pair<qint64, URelativeDateTimeUnit> units[] = {
        {7 * 86400, UDAT_REL_UNIT_WEEK}, {86400, UDAT_REL_UNIT_DAY}, {3600, UDAT_REL_UNIT_HOUR}, {60, UDAT_REL_UNIT_MINUTE}};
    // Under a month, elapsed seconds decide and the remainder is dropped: 10 days are 864000 s, at
    // least 604800, so 1 week.
    for (const auto &[length, unit] : units) {
        if (seconds >= length)
            return {int(seconds / length), unit};
    }
    return {int(seconds), UDAT_REL_UNIT_SECOND};
}

// Making a formatter loads the locale's data: one is kept per thread for the last locale asked.
icu::RelativeDateTimeFormatter *formatterFor(const QLocale &locale)
{
    thread_local QString name;
    thread_local std::unique_ptr<icu::RelativeDateTimeFormatter> formatter;
    if (formatter && name == locale.name())
        return formatter.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    auto made = std::make_unique<icu::RelativeDateTimeFormatter>(icuLocale, nullptr, UDAT_STYLE_LONG,
                                                                 UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return nullptr;
    // The name changes only together with the formatter, so a failed attempt leaves the cached
    // pair matching. The thread keeps ownership; a call for another locale ends the earlier
    // pointer's life.
    name = locale.name();
    formatter = std::move(made);
    return formatter.get();
}

} // namespace

QString relativeDate(const QDateTime &modified, const QDateTime &now, const QLocale &locale)
{
    if (!modified.isValid() || !now.isValid())
        return {};
    const bool past = modified <= now;
    const Offset offset = past ? largestUnit(modified, now) : largestUnit(now, modified);
    icu::RelativeDateTimeFormatter *formatter = formatterFor(locale);
    if (!formatter)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    // largestUnit() gives sizes without direction; ICU reads a negative amount as past.
    const double signedAmount = past ? -double(offset.amount) : double(offset.amount);
    formatter->format(signedAmount, offset.unit, text, status);
    if (U_FAILURE(status))
        return {};
    // Both strings are UTF-16, so the units are copied as they are, by length because the buffer
    // need not end in a null.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString deleteQuestion(const QString &storedTitle)
{
    QString format = Langue::texte(QStringLiteral("Jeter « %@ » ?"));
    // QString::arg() fills %1, not %@. The title goes in last, so a % sign inside it stays as
    // typed.
    format.replace(QLatin1String("%@"), QLatin1String("%1"));
    return format.arg(storedTitle);
}

} // namespace LibraryFormat
