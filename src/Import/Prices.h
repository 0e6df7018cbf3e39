#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// Prices read from shop pages, written back in the user's conventions.
namespace PageScraper {

// The amount of a plain price text ("1.234,56", "12,50", "1 299"), deciding which mark is decimal;
// absent for anything else (a currency sign, letters, a minus).
std::optional<double> priceValue(const QString &text);

// The display text of a price above zero in locale's format (by default the application's default
// locale, which follows the interface where the system names no language): a currency amount when a
// code is given, else a plain number with no or two decimals.
std::optional<QString> formatPrice(const QString &amount, const std::optional<QString> &currency,
                                   const QLocale &locale = QLocale());

} // namespace PageScraper
