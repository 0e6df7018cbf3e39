#include "Model/WishList.h"

#include "ModelSamples.h"

#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

using namespace ModelSamples;

TEST(WishList, EnumerationsInOrderWithExactNames)
{
    QStringList papers, tapes, kinds;
    for (PaperStyle p : allPaperStyles())
        papers << toString(p);
    for (TapeStyle t : allTapeStyles())
        tapes << toString(t);
    for (StickerKind k : allStickerKinds())
        kinds << toString(k);
    EXPECT_EQ(papers.join(' '), QStringLiteral("seyes kraft journal sapin"));
    EXPECT_EQ(tapes.join(' '), QStringLiteral("scotch candyCane greenDots gold kraft"));
    EXPECT_EQ(
        kinds.join(' '),
        QStringLiteral("star heart snowflake tree gift bell sparkles moon teddy dotRed dotGreen dotGold"));

    for (PaperStyle p : allPaperStyles())
        EXPECT_EQ(paperStyleFrom(toString(p)), p);
    for (TapeStyle t : allTapeStyles())
        EXPECT_EQ(tapeStyleFrom(toString(t)), t);
    for (StickerKind k : allStickerKinds())
        EXPECT_EQ(stickerKindFrom(toString(k)), k);

    const char *unknown[] = {"Seyes", "SEYES", "velours", "", " seyes", "kraft "};
    for (const char *text : unknown)
        EXPECT_EQ(paperStyleFrom(QLatin1String(text)), std::nullopt) << text;
    EXPECT_EQ(tapeStyleFrom(QStringLiteral("Gold")), std::nullopt);
    EXPECT_EQ(tapeStyleFrom(QStringLiteral("candycane")), std::nullopt);
    EXPECT_EQ(stickerKindFrom(QStringLiteral("dotred")), std::nullopt);
}

TEST(WishList, NewListDefaults)
{
    const WishList a = WishList::makeNew();
    const WishList b = WishList::makeNew();
    EXPECT_FALSE(a.id.isNull());
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.title, QStringLiteral("Hollyquill"));
    EXPECT_EQ(a.greeting, QStringLiteral("Cher Père Noël,"));
    EXPECT_EQ(a.message,
              QStringLiteral("Cette année, j'ai été très sage ! Voici ce qui me ferait vraiment plaisir :"));
    EXPECT_EQ(a.signature, QStringLiteral("Plein de bisous !"));
    EXPECT_EQ(a.paper, PaperStyle::seyes);
    EXPECT_TRUE(a.items.empty());
    EXPECT_TRUE(a.stickers.empty());

    // Only the id differs.
    WishList c = b;
    c.id = a.id;
    EXPECT_EQ(a, c);
    EXPECT_NE(a, b);
    const WishList copy = a;
    EXPECT_EQ(copy, a);
}

TEST(WishList, NewPiecesGetFreshIdsAndTheCurrentTime)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const WishItem one, two;
    const Sticker s1, s2;
    EXPECT_NE(one.id, two.id);
    EXPECT_NE(s1.id, s2.id);
    EXPECT_FALSE(one.id.isNull());
    EXPECT_GE(one.addedAt, before);
    EXPECT_LE(one.addedAt, QDateTime::currentDateTimeUtc());
}

TEST(WishList, EveryGiftFieldTakesPartInEquality)
{
    const std::vector<std::pair<const char *, std::function<void(WishItem &)>>> changes = {
        {"id", [](WishItem &i) { i.id = QUuid::createUuid(); }},
        {"imageFile", [](WishItem &i) { i.imageFile += 'x'; }},
        {"imageAspect", [](WishItem &i) { i.imageAspect = std::nextafter(i.imageAspect, 2.0); }},
        {"cutPolygon point", [](WishItem &i) { i.cutPolygon[1].y = 0.2000000001; }},
        {"cutPolygon length", [](WishItem &i) { i.cutPolygon.pop_back(); }},
        {"center.x", [](WishItem &i) { i.center.x += 1e-9; }},
        {"center.y", [](WishItem &i) { i.center.y += 1; }},
        {"width", [](WishItem &i) { i.width = 181; }},
        {"rotation", [](WishItem &i) { i.rotation = 0.5; }},
        {"title", [](WishItem &i) { i.title = QStringLiteral("Vélo"); }},
        {"price", [](WishItem &i) { i.price = QStringLiteral("10 €"); }},
        {"link", [](WishItem &i) { i.link = QStringLiteral("example.com"); }},
        {"tape", [](WishItem &i) { i.tape = TapeStyle::kraft; }},
        {"tapeAngle", [](WishItem &i) { i.tapeAngle = 2; }},
        {"tapeOffset", [](WishItem &i) { i.tapeOffset = -0.1; }},
        {"addedAt", [](WishItem &i) { i.addedAt = i.addedAt.addMSecs(1); }},
    };
    WishList list = completeList();
    list.items[1].cutPolygon = {{0, 0}, {1, 0.2}, {1, 1}};
    for (const auto &[name, change] : changes) {
        WishList changed = list;
        change(changed.items[1]);
        EXPECT_NE(changed, list) << name;
        EXPECT_NE(changed.items[1], list.items[1]) << name;
    }

    WishList swapped = list;
    std::swap(swapped.items[0], swapped.items[1]);
    EXPECT_NE(swapped, list);

    // The same instant written in another zone is equal.
    WishList elsewhere = list;
    elsewhere.items[0].addedAt = list.items[0].addedAt.toTimeZone(QTimeZone(3600 * 5));
    EXPECT_EQ(elsewhere, list);
}

TEST(WishList, EveryStickerAndListFieldTakesPartInEquality)
{
    const std::vector<std::pair<const char *, std::function<void(WishList &)>>> changes = {
        {"id", [](WishList &l) { l.id = QUuid::createUuid(); }},
        {"title", [](WishList &l) { l.title.clear(); }},
        {"greeting", [](WishList &l) { l.greeting += ' '; }},
        {"message", [](WishList &l) { l.message = QStringLiteral("Bonjour"); }},
        {"signature", [](WishList &l) { l.signature = QStringLiteral("Tom"); }},
        {"paper", [](WishList &l) { l.paper = PaperStyle::kraft; }},
        {"one gift less", [](WishList &l) { l.items.pop_back(); }},
        {"sticker id", [](WishList &l) { l.stickers[0].id = QUuid::createUuid(); }},
        {"sticker kind", [](WishList &l) { l.stickers[0].kind = StickerKind::moon; }},
        {"sticker center", [](WishList &l) { l.stickers[0].center.y = -90; }},
        {"sticker size", [](WishList &l) { l.stickers[0].size = 42.50000000001; }},
        {"sticker rotation", [](WishList &l) { l.stickers[0].rotation = 12; }},
        {"stickers swapped", [](WishList &l) { std::swap(l.stickers[0], l.stickers[1]); }},
    };
    const WishList list = completeList();
    for (const auto &[name, change] : changes) {
        WishList changed = list;
        change(changed);
        EXPECT_NE(changed, list) << name;
    }
    // Exact, not fuzzy, comparison of points.
    EXPECT_NE((Point{0.1 + 0.2, 0}), (Point{0.3, 0}));
}

TEST(WishList, LinkAsWebAddress)
{
    struct Case {
        QString link;
        std::optional<QString> address;
    };
    const Case cases[] = {
        {QString(), std::nullopt},
        {QStringLiteral("  \n\t "), std::nullopt},
        {QStringLiteral("  example.com/jouets/robot \n"), QStringLiteral("https://example.com/jouets/robot")},
        {QStringLiteral("https://shop.fr/a?b=c#d"), QStringLiteral("https://shop.fr/a?b=c#d")},
        {QStringLiteral("HTTP://Example.com/Robot"), QStringLiteral("HTTP://Example.com/Robot")},
        {QStringLiteral(" Https://shop.fr "), QStringLiteral("Https://shop.fr")},
        {QStringLiteral("mailto:papa@example.com"), QStringLiteral("https://mailto:papa@example.com")},
        {QStringLiteral("ftp://files.example.org/f"), QStringLiteral("https://ftp://files.example.org/f")},
        {QStringLiteral("localhost:8080/x"), QStringLiteral("https://localhost:8080/x")},
        {QStringLiteral("javascript:alert(1)"), std::nullopt}, // "https://javascript:alert(1)" has a bad port
        {QStringLiteral("exa mple.com"), std::nullopt},
    };
    for (const Case &c : cases) {
        WishItem item;
        item.link = c.link;
        EXPECT_EQ(item.linkAddress(), c.address) << c.link.toStdString();
        const std::optional<QUrl> url = item.linkURL();
        ASSERT_EQ(url.has_value(), c.address.has_value()) << c.link.toStdString();
        if (url) {
            EXPECT_TRUE(url->isValid());
            EXPECT_TRUE(url->scheme() == QLatin1String("http") || url->scheme() == QLatin1String("https"));
        }
    }

    WishItem capitals;
    capitals.link = QStringLiteral("HTTP://Example.com/Robot");
    EXPECT_EQ(capitals.linkURL()->host(), QStringLiteral("example.com"));
    EXPECT_EQ(capitals.linkURL()->path(), QStringLiteral("/Robot"));
}
