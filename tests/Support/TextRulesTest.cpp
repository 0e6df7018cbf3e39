#include "Support/TextRules.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char *text;
    bool expected;
};

struct TitleCase {
    QString text;
    QString expected;
};

} // namespace

TEST(TextRules, LooksLikeWords)
{
    const TextCase cases[] = {
        {"IMG_2043", false}, // three letters
        {"poupée", true},
        {"photo-2", true},
        {"lego+duplo", false}, // the plus
        {"a b c d", false},    // no piece of two characters
        {"robot 2024", false}, // four numbers against five letters
        {"cadeaux 24", true},  // 3 × 2 < 7
        {"cadeau 24", false},  // 3 × 2 is not smaller than 6
        {"", false},
        {"---__  ", false},
        {"игрушка", true}, // any alphabetic script
        {"ロボット", true},
        {"🎁🎁🎁🎁🎁", false},           // symbols are not letters
        {"poupée ½", true},         // ½ has a numeric type: 3 × 1 < 6
        {"jouet ½½", false},        // 3 × 2 is not smaller than 5
        {"jouet ٣٣", false},        // Arabic-Indic digits are numbers
        {"a b c d e\u0301", false}, // e + combining accent is one character, not a word
        {"ab c d e", true},
        {"poupe\u0301e", true}, // letters counted per character
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(TextRules::looksLikeWords(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(TextRules, CleanedGiftTitle)
{
    const QString fortyFour(44, QLatin1Char('x'));
    const QString fortyFive(45, QLatin1Char('y'));
    const QString accented =
        QString(44, QLatin1Char('e')).replace(QLatin1String("e"), QStringLiteral("e\u0301"));
    const TitleCase cases[] = {
        {QStringLiteral("  Poupée   Lina – Coffret | Boutique "), QStringLiteral("Poupée Lina")},
        {QStringLiteral("Jeu - Uno"), QStringLiteral("Jeu - Uno")},
        {QStringLiteral("Uno! - jeu"), QStringLiteral("Uno!")},
        {QStringLiteral("Lego — Ninjago : Le temple"), QStringLiteral("Lego")},
        {QStringLiteral("Vélo : rouge"), QStringLiteral("Vélo")},
        {QStringLiteral("Abc : Def | Ghij"), QStringLiteral("Abc : Def")}, // the bar cuts, the colon keeps
        {QStringLiteral("Ours-brun"), QStringLiteral("Ours-brun")},        // no blanks around the hyphen
        {QStringLiteral("\n\tPoupée\u00A0\u00A0Lina\u2003 \r\n"), QStringLiteral("Poupée Lina")},
        {fortyFour, fortyFour},
        {fortyFive, QString(44, QLatin1Char('y')) + QChar(0x2026)},
        {accented, accented}, // 44 characters, 88 code units
        // A space with a combining mark is not a space: the cut falls at the plain one before it.
        {QStringLiteral("Grand robot ") + QString(20, QLatin1Char('r')) + QStringLiteral(" \u0301") +
             QString(20, QLatin1Char('s')),
         QStringLiteral("Grand robot") + QChar(0x2026)},
        {QStringLiteral("Coffret de construction magnétique géant 120 pièces"),
         QStringLiteral("Coffret de construction magnétique géant…")},
        {QString(), QString()},
    };
    for (const TitleCase &c : cases)
        EXPECT_EQ(TextRules::cleanedGiftTitle(c.text), c.expected) << c.text.toStdString();
}

TEST(TextRules, IsRightToLeft)
{
    const TextCase cases[] = {
        {"שלום", true},    {"  12 דובי", true},    // digits and spaces are passed over
        {"٣ مرحبا", true}, {"Hello مرحبا", false}, // the first letter decides
        {"", false},       {"2024", false},        {"!? 42 …", false}, {"ܫܠܡܐ", true}, // Syriac
        {"ﻣﺮﺣﺒﺎ", true},   // Arabic presentation forms
        {"ﬡ", true},       // Hebrew presentation form U+FB21
        {"𝒜 שלום", false}, // a letter outside the plane still decides
        {"𐤀", false},      // Phoenician lies outside the listed blocks
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(TextRules::isRightToLeft(QString::fromUtf8(c.text)), c.expected) << c.text;
}
