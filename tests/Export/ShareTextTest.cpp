/*
 * Checks two pure functions through tables of input and expected output: the text that goes with a
 * shared list, and the file name made from a title. Nothing here needs a window or an event loop.
 */
#include "Export/FileNames.h"
#include "Export/ShareText.h"

#include <gtest/gtest.h>

namespace {

// The centre is what places a gift in the reading order. The price and link are empty unless a
// case is about them.
WishItem gift(const QString &title, Point center, const QString &price = {}, const QString &link = {})
{
    WishItem item;
    item.title = title;
    item.center = center;
    item.price = price;
    item.link = link;
    return item;
}

WishList list(const QString &title, std::vector<WishItem> items, const QString &signature = {})
{
    WishList l;
    l.title = title;
    // The greeting, the message and a sticker are set in every list and appear in no expected
    // text, so each case also proves that they are left out.
    l.greeting = QStringLiteral("Cher Père Noël,");
    l.message = QStringLiteral("Voici ma liste");
    l.items = std::move(items);
    l.stickers = {Sticker{}};
    l.signature = signature;
    return l;
}

} // namespace

TEST(ShareText, LinesInReadingOrder)
{
    struct Case {
        const char *name;
        WishList list;
        QString text;
    };
    const Case cases[] = {
        {"empty list, no signature", list(QStringLiteral("T"), {}), QStringLiteral("🎅 T\n")},
        {"empty title keeps its blank", list(QString(), {}), QStringLiteral("🎅 \n")},
        {"nothing trimmed", list(QStringLiteral(" T "), {gift(QStringLiteral(" a "), {0, 0})}),
         QStringLiteral("🎅  T \n\n1.  a ")},
        {"top down, then left to right, then drawing order",
         list(QStringLiteral("L"), {gift(QStringLiteral("bas"), {10, 500}), gift(QStringLiteral("droite"), {400, 100}),
                                    gift(QStringLiteral("gauche"), {50, 100}), gift(QStringLiteral("même 1"), {200, 300}),
                                    gift(QStringLiteral("même 2"), {200, 300})}),
         QStringLiteral("🎅 L\n\n1. gauche\n2. droite\n3. même 1\n4. même 2\n5. bas")},
        {"a surprise with a price",
         list(QStringLiteral("L"), {gift(QString(), {0, 0}, QStringLiteral("12 €"))}),
         QStringLiteral("🎅 L\n\n1. Une surprise 🎁 — 12 €")},
        {"links as written, none when blank",
         list(QStringLiteral("L"), {gift(QStringLiteral("a"), {0, 1}, {}, QStringLiteral("HTTP://Exemple.FR/Velo?x=%7e")),
                                    gift(QStringLiteral("b"), {0, 2}, {}, QStringLiteral("  www.jouets.fr/train  ")),
                                    gift(QStringLiteral("c"), {0, 3}, {}, QStringLiteral("   ")),
                                    gift(QStringLiteral("d"), {0, 4})}),
         QStringLiteral("🎅 L\n\n1. a\n    HTTP://Exemple.FR/Velo?x=%7e\n2. b\n    https://www.jouets.fr/train\n3. c\n4. d")},
        {"signature last, no line feed after it",
         list(QStringLiteral("L"), {gift(QStringLiteral("a"), {0, 0}, QStringLiteral("5 €"))}, QStringLiteral("Léa")),
         QStringLiteral("🎅 L\n\n1. a — 5 €\n\nLéa")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShareText::make(c.list), c.text) << c.name << "\n" << ShareText::make(c.list).toStdString();
}

TEST(FileNames, BaseFileName)
{
    const QString longWord = QString(150, QChar(0x00E9)); // é: two bytes each
    struct Case {
        QString title;
        QString base;
    };
    // Spaces are trimmed first, and a title with nothing left takes the default name. Each
    // forbidden character becomes its own dash, so ten give ten. The limit is 200 bytes of UTF-8:
    // 150 é make 300 bytes and 100 of them stay. After 199 x an é would reach 201, so it goes
    // whole. After 196 x the thumb alone would fit, but with its skin tone it takes 8 bytes, so
    // both are dropped and the z with them.
    const Case cases[] = {
        {QStringLiteral("Ma liste"), QStringLiteral("Ma liste")},
        {QStringLiteral("  \n\t "), QStringLiteral("Hollyquill")},
        {QString(), QStringLiteral("Hollyquill")},
        {QStringLiteral("Mes cadeaux / 2024 : jouets"), QStringLiteral("Mes cadeaux - 2024 - jouets")},
        {QStringLiteral("a//b"), QStringLiteral("a--b")},
        {QStringLiteral("?"), QStringLiteral("-")},
        {QStringLiteral("/\\:?%*|\"<>"), QStringLiteral("----------")},
        {QStringLiteral(" \n Noël \n"), QStringLiteral("Noël")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("a-b")},
        {longWord, QString(100, QChar(0x00E9))},
        {QString(199, QLatin1Char('x')) + QStringLiteral("éé"), QString(199, QLatin1Char('x'))},
        {QString(196, QLatin1Char('x')) + QStringLiteral("👍🏽z"), QString(196, QLatin1Char('x'))},
        {QString(300, QLatin1Char('x')), QString(200, QLatin1Char('x'))},
    };
    for (const Case &c : cases) {
        const QString base = FileNames::baseFileName(c.title);
        EXPECT_EQ(base, c.base) << c.title.toStdString();
        // Counted in bytes and not in characters, for every row of the table.
        EXPECT_LE(base.toUtf8().size(), FileNames::maxBaseBytes);
    }
}
