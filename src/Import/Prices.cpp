/*
 * Turns a scraped price text into a number and a number into display text. formatPrice() reads its
 * amount through priceValue(), so a text that one refuses is never shown, and ICU then lays the
 * number out by locale and currency. Neither keeps state between calls.
 */
#include "Import/Prices.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/uchar.h>

namespace PageScraper {

std::optional<double> priceValue(const QString &text)
{
    std::string plain;
    plain.reserve(size_t(text.size()));
    for (const char32_t c : text.toUcs4()) {
        if (u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE))
            continue;
        if ((c < U'0' || c > U'9') && c != U'.' && c != U',')
            return std::nullopt;
        plain.push_back(char(c));
    }
    // A mark with nothing behind it is no decimal mark: "12," reads as 12. A text of marks alone
    // ends up empty and is refused.
    while (!plain.empty() && (plain.back() == '.' || plain.back() == ','))
        plain.pop_back();
    if (plain.empty())
        return std::nullopt;

    const auto points = std::count(plain.begin(), plain.end(), '.');
    const auto commas = std::count(plain.begin(), plain.end(), ',');
    auto removeAll = [&plain](char mark) { std::erase(plain, mark); };
    auto commaToPoint = [&plain] { std::replace(plain.begin(), plain.end(), ',', '.'); };

    // With both marks present, the later one is decimal. "1.234,56" loses its point and its comma
    // becomes one, giving 1234.56; "1,234.56" just loses its comma.
    if (points > 0 && commas > 0) {
        const bool commaIsDecimal = plain.rfind(',') > plain.rfind('.');
        removeAll(commaIsDecimal ? '.' : ',');
        commaToPoint();
    } else if (points > 0 || commas > 0) {
        const char mark = points > 0 ? '.' : ',';
        const auto at = plain.find(mark);
        // A single kind of mark groups thousands when it is repeated or has exactly three digits
        // behind it: "1.299" gives 1299, "12,50" gives 12.5. A lone zero before it makes it
        // decimal after all, so "0.125" stays 0.125.
        if (points + commas > 1 || (plain.size() - at - 1 == 3 && plain.substr(0, at) != "0"))
            removeAll(mark);
        else
            commaToPoint();
    }

    double value = 0;
    const char *end = plain.data() + plain.size();
    const auto [stop, error] = std::from_chars(plain.data(), end, value, std::chars_format::fixed);
    // Leftover marks end the parse early: "1.2,3,4" has become "12.3.4", which stops at its second
    // point and is refused.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<QString> formatPrice(const QString &amount, const std::optional<QString> &currency,
                                   const QLocale &locale)
{
    const std::optional<double> value = priceValue(amount);
    if (!value || !(*value > 0))
        return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    if (U_FAILURE(status))
        return std::nullopt;
    auto formatter = icu::number::NumberFormatter::withLocale(where);
    if (currency && !currency->isEmpty()) {
        const QString code = currency->toUpper();
        const icu::CurrencyUnit unit(reinterpret_cast<const char16_t *>(code.utf16()), status);
        if (U_FAILURE(status))
            return std::nullopt;
        formatter = formatter.unit(unit);
    } else if (std::round(*value) == *value) {
        // A whole amount shows no decimals, any other exactly two: 12 stays 12, 12.5 gets a
        // closing zero. With a currency no precision is set, so ICU applies that currency's own.
        formatter = formatter.precision(icu::number::Precision::minMaxFraction(0, 2));
    } else {
        formatter = formatter.precision(icu::number::Precision::fixedFraction(2));
    }
    const icu::UnicodeString shown = formatter.formatDouble(*value, status).toString(status);
    if (U_FAILURE(status) || shown.isEmpty())
        return std::nullopt;
    return QString(reinterpret_cast<const QChar *>(shown.getBuffer()), shown.length());
}

} // namespace PageScraper
