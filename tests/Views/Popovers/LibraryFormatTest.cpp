/*
 * Checks the library's text and size helpers against tables of inputs and expected results. Counts
 * and dates take their locale as an argument, and dates the present moment too, so the
 * expectations hold whatever the machine's clock or language. Most loops append the failing input
 * to the message, which tells the cases of a table apart.
 */
#include "Views/Popovers/LibraryFormat.h"

#include <gtest/gtest.h>

namespace {

const QLocale french(QLocale::French, QLocale::France);

TEST(LibraryFormat, ScrollHeightHasOneSlotPerListBetweenOneAndFive)
{
    // A slot is 62 high and an empty library still takes one. From six lists on the height stays
    // at 320, where six full slots would need 372.
    const std::pair<int, double> cases[] = {{0, 62}, {1, 62}, {3, 186}, {5, 310}, {6, 320}, {200, 320}};
    for (const auto &[n, height] : cases)
        EXPECT_DOUBLE_EQ(LibraryFormat::scrollHeight(n), height) << n;
}

TEST(LibraryFormat, TitlesAndTheDeletionQuestionKeepUserTextVerbatim)
{
    // Only a row replaces an empty title with a name; the deletion question below keeps the quotes
    // empty.
    EXPECT_EQ(LibraryFormat::rowTitle(QString()), QStringLiteral("Hollyquill"));
    EXPECT_EQ(LibraryFormat::rowTitle(QStringLiteral("Noël")), QStringLiteral("Noël"));
    // The last title holds percent sequences that a second round of placeholder substitution would
    // alter.
    const std::pair<const char *, const char *> questions[] = {
        {"", "Jeter «  » ?"},
        {"Ma liste", "Jeter « Ma liste » ?"},
        {"100%1 %n %@", "Jeter « 100%1 %n %@ » ?"},
    };
    for (const auto &[title, question] : questions)
        EXPECT_EQ(LibraryFormat::deleteQuestion(QString::fromUtf8(title)), QString::fromUtf8(question));
}

TEST(LibraryFormat, CountsUseTheLocalesGrouping)
{
    EXPECT_EQ(LibraryFormat::count(0, french), QStringLiteral("0"));
    EXPECT_EQ(LibraryFormat::count(7, french), QStringLiteral("7"));
    EXPECT_EQ(LibraryFormat::count(1234, french), QStringLiteral("1\u202F234"));
    EXPECT_EQ(LibraryFormat::count(1234, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("1,234"));
}

TEST(LibraryFormat, RelativeDatesInFrenchNameTheLargestUnit)
{
    const QDateTime now(QDate(2026, 12, 16), QTime(18, 0), Qt::UTC);
    // Units are whole: 25 hours back is one day, and 15 days back is two weeks.
    const std::pair<qint64, const char *> cases[] = {
        {-86400 - 3600, "hier"},
        {-2 * 86400, "avant-hier"},
        {-3 * 86400, "il y a 3 jours"},
        {-3 * 3600, "il y a 3 heures"},
        {-23 * 3600, "il y a 23 heures"},
        {-5 * 60, "il y a 5 minutes"},
        {-8 * 86400, "la semaine dernière"},
        {-15 * 86400, "il y a 2 semaines"},
        {2 * 3600, "dans 2 heures"},
        {86400, "demain"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(LibraryFormat::relativeDate(now.addSecs(seconds), now, french), QString::fromUtf8(text)) << seconds;
    EXPECT_EQ(LibraryFormat::relativeDate(now.addMonths(-3), now, french), QStringLiteral("il y a 3 mois"));
    EXPECT_EQ(LibraryFormat::relativeDate(now.addYears(-1), now, french), QStringLiteral("l’année dernière"));
    EXPECT_EQ(LibraryFormat::relativeDate(now.addDays(-1),
                                          now, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("yesterday"));
}

} // namespace
