/*
 * Checks how a price text becomes a number and how that number is written out for a reader. One
 * table pairs texts with the value they must yield, the other pairs an amount and a currency with
 * the text expected in two locales. An empty optional stands for a refusal in both tables, so
 * refusals are ordinary rows.
 */
#include "Import/Prices.h"
#include "PageTestPrinters.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Language and country are both fixed, so the expected texts do not hang on the settings of the
// machine.
const QLocale french(QLocale::French, QLocale::France);
const QLocale american(QLocale::English, QLocale::UnitedStates);

struct ValueCase {
    const char *text;
    std::optional<double> value;
};

} // namespace

TEST(Prices, ReadsTheDecimalMarkFromThePlaceOfTheMarks)
{
    // A lone mark before exactly three digits groups thousands, so 1.299 is 1299. A single 0 in
    // front makes it a decimal mark, so 0.299 stays a fraction while 00.299 is 299. Where both
    // marks occur, as in 1.234,56, the later one is the decimal mark.
    const ValueCase cases[] = {
        {"12,50", 12.5},
        {"12.50", 12.5},
        {"1,5", 1.5},
        {"1.299", 1299},
        {"1,299", 1299},
        {"0.299", 0.299},
        {"0,299", 0.299},
        {"00.299", 299},
        {"1.2999", 1.2999},
        {"1.29", 1.29},
        {"1.234,56", 1234.56},
        {"1,234.56", 1234.56},
        {"1.234.567", 1234567},
        {"1 234 567", 1234567},
        {"1\u00A0234,50", 1234.5},
        {"1\u202F234,50", 1234.5},
        {" 12\t\n", 12},
        {"12.", 12},
        {"12,,", 12},
        {",5", 0.5},
        {"12", 12},
        {"0", 0},
        {"1.234,5,6", std::nullopt},
        {"12,99\u20AC", std::nullopt},
        {"12.99 EUR", std::nullopt},
        {"-12", std::nullopt},
        {"\u0661\u0662", std::nullopt}, // Arabic-Indic digits
        {"", std::nullopt},
        {" ., ", std::nullopt},
        {"1e5", std::nullopt},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PageScraper::priceValue(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(Prices, AHugeAmountIsNoPrice)
{
    // 400 nines lie beyond the largest double, about 1.8e308, so there is no finite value to
    // return.
    EXPECT_EQ(PageScraper::priceValue(QString(400, QLatin1Char('9'))), std::nullopt);
}

struct FormatCase {
    const char *amount;
    std::optional<QString> currency;
    std::optional<QString> french;
    std::optional<QString> american;
};

TEST(Prices, FormatsInTheGivenLocale)
{
    const QString nbsp = QStringLiteral("\u00A0");
    const QString narrow = QStringLiteral("\u202F");
    // Without a currency a whole amount has no decimals and others have two. The choice rests on
    // the value before rounding: 12.9999 gives 13.00, not 13. With a currency the decimals follow
    // the currency, none for JPY.
    const FormatCase cases[] = {
        {"12", std::nullopt, QStringLiteral("12"), QStringLiteral("12")},
        {"12.5", std::nullopt, QStringLiteral("12,50"), QStringLiteral("12.50")},
        {"1234,5", std::nullopt, "1" + narrow + "234,50", QStringLiteral("1,234.50")},
        {"12.9999", std::nullopt, QStringLiteral("13,00"), QStringLiteral("13.00")},
        {"12", QString(), QStringLiteral("12"), QStringLiteral("12")},
        {"12,5", QStringLiteral("EUR"), "12,50" + nbsp + "€", QStringLiteral("€12.50")},
        {"12,5", QStringLiteral("eur"), "12,50" + nbsp + "€", QStringLiteral("€12.50")},
        {"1299", QStringLiteral("USD"), "1" + narrow + "299,00" + nbsp + "$US", QStringLiteral("$1,299.00")},
        {"1299", QStringLiteral("JPY"), "1" + narrow + "299" + nbsp + "JPY", QStringLiteral("¥1,299")},
        {"0", std::nullopt, std::nullopt, std::nullopt},
        {"0,00", QStringLiteral("EUR"), std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"12 EUR", QStringLiteral("EUR"), std::nullopt, std::nullopt},
    };
    for (const FormatCase &c : cases) {
        // The dash tells a missing currency from an empty one, which prints as nothing.
        SCOPED_TRACE(std::string(c.amount) + " " + c.currency.value_or(QStringLiteral("-")).toStdString());
        EXPECT_EQ(PageScraper::formatPrice(QString::fromUtf8(c.amount), c.currency, french), c.french);
        EXPECT_EQ(PageScraper::formatPrice(QString::fromUtf8(c.amount), c.currency, american), c.american);
    }
}
