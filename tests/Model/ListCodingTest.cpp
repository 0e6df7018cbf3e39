/*
 * Pins down the JSON form of a wish list as ListCoding writes and reads it, from the exact bytes
 * down to dates, ids and single numbers. The tests start mainly from completeList() and the stored
 * fixtures or from small JSON texts, then compare the encoded bytes or the list read back. Writing
 * must give the same bytes for equal lists; reading is lenient, replacing bad fields of the list
 * or a gift by defaults and dropping stickers with a bad field. Input that is not a JSON object,
 * or that goes over a size limit, is refused by exception instead. The locale test changes
 * process-wide state and puts it back; the other tests share nothing but constants and helpers.
 */
#include "Model/ListCoding.h"

#include "ModelSamples.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace ModelSamples;

namespace {

// Returns an empty array when the file cannot be opened, so a missing fixture shows up as a failed
// comparison or a DecodeError in the test that asked for it.
QByteArray fixture(const char *name)
{
    QFile file(TestSupport::dataPath(QStringLiteral("lists/%1").arg(QLatin1String(name))));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Reads without passing an id, so the list takes the id written in the JSON or, when that is
// absent or unreadable, a newly made one.
WishList decoded(const QByteArray &json)
{
    return ListCoding::decode(json);
}

// The one gift read from {"items": [ {"imageFile": "x.png", key: value} ]}.
WishItem giftWith(const char *key, const char *value)
{
    // The value is pasted in as raw JSON, so a string has to bring its own quotes: width with
    // "\"250\"" gives "width":"250", while width with "205.5" gives a number.
    const WishList list =
        decoded(QByteArray(R"({"items":[{"imageFile":"x.png",")") + key + "\":" + value + "}]}");
    // An ASSERT would return without a value, which this function cannot do. The check therefore
    // only records the failure, and the next line hands back a default gift instead of indexing an
    // empty vector.
    EXPECT_EQ(list.items.size(), 1u) << key << " " << value;
    return list.items.empty() ? WishItem{} : list.items[0];
}

// Lower bound for dates filled in while reading. Those have no milliseconds, so a gift read at
// 12:00:05.300 is dated 12:00:05.000 and would seem to come before an unrounded start time.
QDateTime nowToTheSecond()
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    return now.addMSecs(-now.time().msec());
}

// Complete and valid as it stands, so a test can remove or spoil one field and know that this
// field alone is the cause when the sticker is dropped.
const QByteArray goodSticker =
    R"({"id":"11111111-2222-4333-8444-555555555555","kind":"heart","center":[10,20],"size":40,"rotation":5})";

} // namespace

// Compares whole byte arrays, so a change of key order, indentation, number form or escaping fails
// here even when the file would still read back equal.
TEST(ListCoding, WritesTheKnownBytes)
{
    const QByteArray expected = fixture("complete.json");
    // Stops at a fixture that could not be opened; going on would decode an empty array, which
    // throws and hides the real cause.
    ASSERT_FALSE(expected.isEmpty());
    const WishList list = completeList();
    EXPECT_EQ(ListCoding::encode(list), expected);
    // Reading it back and writing again gives the same bytes.
    EXPECT_EQ(ListCoding::decode(expected), list);
    EXPECT_EQ(ListCoding::encode(ListCoding::decode(expected)), expected);
}

TEST(ListCoding, WritingIsDeterministicAndComplete)
{
    WishList list = completeList();
    // 999 milliseconds tell cutting from rounding: the text expected below ends in 08:30:15, where
    // rounding would give 08:30:16.
    list.items[0].addedAt = utc(2025, 12, 1, 8, 30, 15, 999);
    const QByteArray first = ListCoding::encode(list);
    // Encodes a separate copy, so equal bytes show that the output depends on the values and not
    // on the particular object.
    const QByteArray second = ListCoding::encode(WishList(list));
    EXPECT_EQ(first, second);

    const QString text = QString::fromUtf8(first);
    // Keys of every object in sorted order, every field present.
    QStringList listKeys, innerKeys;
    // Indentation gives the level: keys of the list itself follow exactly two spaces, and those of
    // gifts and stickers are deeper. MultilineOption lets ^ match at the start of each line
    // instead of once for the whole text.
    static const QRegularExpression keyLine(QStringLiteral("^( *)\"(\\w+)\" : "),
                                            QRegularExpression::MultilineOption);
    auto it = keyLine.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        (m.capturedLength(1) == 2 ? listKeys : innerKeys) << m.captured(2);
    }
    const QString giftKeys = QStringLiteral("addedAt center cutPolygon id imageAspect imageFile link price "
                                            "rotation tape tapeAngle tapeOffset title width");
    const QString stickerKeys = QStringLiteral("center id kind rotation size");
    EXPECT_EQ(listKeys.join(' '), QStringLiteral("greeting id items message paper signature stickers title"));
    // Inner keys are gathered in the order of the text. "items" sorts before "stickers", so the
    // two gifts come first, then the two stickers.
    EXPECT_EQ(innerKeys.join(' '), QStringList({giftKeys, giftKeys, stickerKeys, stickerKeys}).join(' '));

    // Upper-case ids, escaped solidus, whole seconds in UTC.
    static const QRegularExpression uuidLike(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"),
        QRegularExpression::CaseInsensitiveOption);
    int ids = 0;
    // The pattern ignores case so that a lower-case id is still found and then fails against its
    // upper-case form, with the offending id in the message.
    for (auto u = uuidLike.globalMatch(text); u.hasNext(); ++ids) {
        const QString found = u.next().captured();
        EXPECT_EQ(found, found.toUpper());
    }
    EXPECT_EQ(ids, 7); // the list, two gifts and their picture names, two stickers
    // Looks for a solidus whose preceding character is not a backslash; a single unescaped one in
    // a link is enough to fail.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\\\\]/"))));
    EXPECT_TRUE(text.contains(QStringLiteral("\"addedAt\" : \"2025-12-01T08:30:15Z\"")));

    // Empty texts, empty arrays and zeros are written too.
    WishList empty;
    empty.id = uuid("6F1D5A0E-3C2B-4A8E-9D7F-1B2C3D4E5F60");
    empty.items.push_back(WishItem{});
    // Negative zero equals zero in a comparison of doubles, so the sign can be checked in the text
    // alone, as the last line of this test does.
    empty.items[0].rotation = -0.0;
    const QJsonObject o = QJsonDocument::fromJson(ListCoding::encode(empty)).object();
    // The counts match the key lists above: 8 for the list and 14 for a gift. A field left out
    // because it is empty or zero would lower them.
    EXPECT_EQ(o.size(), 8);
    // The fallback text separates the two cases: a missing key would give "absent", while a key
    // written with an empty string gives the empty string.
    EXPECT_EQ(o.value(QLatin1String("title")).toString(QStringLiteral("absent")), QString());
    EXPECT_EQ(o.value(QLatin1String("items"))[0].toObject().size(), 14);
    EXPECT_TRUE(ListCoding::encode(empty).contains("\"rotation\" : 0,"));
}

TEST(ListCoding, NumbersRoundTripExactly)
{
    struct Case {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {180, "180"},       {205.5, "205.5"},
        {0.1, "0.1"},       {0.1 + 0.2, "0.30000000000000004"},
        {-4.5, "-4.5"},     {-0.0, "0"},
        {1e300, "1e+300"},  {123456789.125, "123456789.125"},
        {5e-324, "5e-324"}, {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    };
    for (const Case &c : cases) {
        WishList list = completeList();
        list.items[0].width = c.value;
        const QByteArray bytes = ListCoding::encode(list);
        // "width" sorts last among the keys of a gift, so no comma follows it and the line ends
        // right after the number. Including the line break keeps "180" from matching a longer
        // number such as 180.5.
        EXPECT_TRUE(bytes.contains(QByteArray("\"width\" : ") + c.text + "\n")) << c.text;
        EXPECT_EQ(ListCoding::decode(bytes).items[0].width, c.value) << c.text;
    }
}

TEST(ListCoding, NumbersUseADotWhateverTheLocale)
{
    // A null locale only asks for the current name. It is copied because the next setlocale call
    // may overwrite the storage the returned pointer refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // French writes a decimal comma, so code that formats through the C locale would turn 205.5
    // into 205,5 and break the JSON. Where the locale is not installed there is nothing to test.
    if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no French locale";
    const QByteArray bytes = ListCoding::encode(completeList());
    const WishList back = ListCoding::decode(bytes);
    // The locale belongs to the whole process, so it is put back as soon as both directions have
    // run; otherwise later tests would run under French rules.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(bytes, fixture("complete.json"));
    EXPECT_EQ(back, completeList());
}

// JSON has no form for NaN or infinity. Each number is spoiled in turn in one gift, and the list
// is judged after a round trip, so the file must stay readable and the other fields must keep
// their values.
TEST(ListCoding, NonFiniteNumbersAreWrittenAsTheirDefaults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    WishList list = completeList();
    WishItem &g = list.items[0];
    g.imageAspect = inf;
    // One bad coordinate costs the whole outline, since the polygon is expected back empty rather
    // than one point shorter.
    g.cutPolygon[2].x = nan;
    // A point is replaced as a unit: a bad y alone brings back both default coordinates, 300 and
    // 424.
    g.center.y = -inf;
    g.width = nan;
    g.rotation = inf;
    g.tapeAngle = nan;
    g.tapeOffset = -inf;
    list.stickers[0].size = nan; // a sticker that cannot be written is left out

    const WishList back = ListCoding::decode(ListCoding::encode(list));
    const WishItem &r = back.items[0];
    EXPECT_EQ(r.imageAspect, 1);
    EXPECT_TRUE(r.cutPolygon.empty());
    EXPECT_EQ(r.center, (Point{300, 424}));
    EXPECT_EQ(r.width, 180);
    EXPECT_EQ(r.rotation, 0);
    EXPECT_EQ(r.tapeAngle, 0);
    EXPECT_EQ(r.tapeOffset, 0);
    EXPECT_EQ(r.title, g.title);
    ASSERT_EQ(back.stickers.size(), 1u);
    // With the first sticker left out, the former second one moves up to index 0 and must be
    // unchanged.
    EXPECT_EQ(back.stickers[0], list.stickers[1]);
    EXPECT_EQ(back.items[1], list.items[1]);
}

// Unlike a number, a date is given no default when writing: encode throws and returns no bytes.
// That holds for an invalid date and for year 10000, which does not fit the four digits of the
// written form.
TEST(ListCoding, DatesWithoutAWrittenFormFailTheEncoding)
{
    WishList list = completeList();
    list.items[0].addedAt = QDateTime();
    EXPECT_THROW(ListCoding::encode(list), ListCoding::EncodeError);
    list.items[0].addedAt = utc(10000, 1, 1, 0, 0, 0);
    EXPECT_THROW(ListCoding::encode(list), ListCoding::EncodeError);
}

TEST(ListCoding, RoundTripDropsOnlyFractionsOfSeconds)
{
    WishList list = completeList();
    list.items[1].addedAt = utc(2025, 6, 30, 23, 59, 59, 420);
    // Seven hours behind UTC, so 10:00:05 local time is written as 17:00:05Z. QDateTime compares
    // instants, which is why the list read back in UTC still equals one holding the local form.
    list.items[0].addedAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0, 5), QTimeZone(-7 * 3600));
    // Covers the characters that need care in a JSON string: control characters, backslash, quote,
    // solidus, the line separator U+2028 and one character outside the basic plane, which takes
    // two QChars.
    list.items[0].link = QStringLiteral("ctrl \x01\x1f \\ \" / \u2028 \U0001F381");
    // A null QString equals an empty one, so the list still compares equal although the
    // distinction is not kept in JSON.
    list.title = QString();
    list.stickers.push_back(sticker("E1000000-0000-4000-8000-000000000001", StickerKind::teddy));

    const WishList back = ListCoding::decode(ListCoding::encode(list));
    EXPECT_EQ(back.items[1].addedAt, utc(2025, 6, 30, 23, 59, 59));
    EXPECT_NE(back, list); // the fraction is gone
    WishList expected = list;
    expected.items[1].addedAt = utc(2025, 6, 30, 23, 59, 59);
    EXPECT_EQ(back, expected);
    EXPECT_EQ(back.items[0].addedAt, utc(2025, 3, 1, 17, 0, 5));
}

TEST(ListCoding, DateForms)
{
    EXPECT_EQ(ListCoding::dateText(utc(2025, 1, 1, 0, 0, 0)), QStringLiteral("2025-01-01T00:00:00Z"));
    // Years below 1000 are padded to four digits, and the 789 milliseconds are dropped.
    EXPECT_EQ(ListCoding::dateText(utc(999, 2, 3, 4, 5, 6, 789)), QStringLiteral("0999-02-03T04:05:06Z"));
    // The zone is one hour behind UTC, so 23:30 on the last day of 2024 becomes 00:30 on the first
    // day of 2025: day, month and year all change.
    EXPECT_EQ(ListCoding::dateText(QDateTime(QDate(2024, 12, 31), QTime(23, 30), QTimeZone(-3600))),
              QStringLiteral("2025-01-01T00:30:00Z"));
    // Here an invalid date gives an empty text and no exception; it is encode that throws for such
    // a date.
    EXPECT_EQ(ListCoding::dateText(QDateTime()), QString());

    struct Case {
        const char *text;
        std::optional<QDateTime> expected;
    };
    // An accepted offset is subtracted to reach UTC: 18:30 at +01:00 is 17:30, and 18:30 at -02:30
    // is 21:00. Lower-case t and z are allowed and a fraction is cut off. A zone is required, its
    // offset needs the colon, and days, hours and seconds that do not exist are refused rather
    // than carried over into the next unit.
    const Case cases[] = {
        {"2025-01-01T00:00:00Z", utc(2025, 1, 1, 0, 0, 0)},
        {"2024-02-29t12:00:00z", utc(2024, 2, 29, 12, 0, 0)},
        {"2024-12-24T18:30:00.750+01:00", utc(2024, 12, 24, 17, 30, 0)},
        {"2024-12-24T18:30:00-02:30", utc(2024, 12, 24, 21, 0, 0)},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2025-01-01T24:00:00Z", std::nullopt},
        {"2025-01-01T00:00:60Z", std::nullopt},
        {"2025-01-01 00:00:00Z", std::nullopt},
        {"2025-01-01T00:00:00", std::nullopt},
        {"2025-01-01T00:00:00.Z", std::nullopt},
        {"2025-01-01T00:00:00+0100", std::nullopt},
        {"2025-01-01T00:00:00Z ", std::nullopt},
        {"0000-01-01T00:00:00Z", std::nullopt},
        {"9999-12-31T23:00:00-05:00", std::nullopt}, // would be year 10000 in UTC
        {"+2025-01-01T00:00:00Z", std::nullopt},
        {"24/12/2024", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListCoding::parseDate(QLatin1String(c.text)), c.expected) << c.text;
}

TEST(ListCoding, UuidForms)
{
    const QUuid id = uuid("0B7C4E2A-9F1D-4C3B-8A6E-5D4C3B2A1F0E");
    EXPECT_EQ(ListCoding::uuidText(id), QStringLiteral("0B7C4E2A-9F1D-4C3B-8A6E-5D4C3B2A1F0E"));
    EXPECT_EQ(ListCoding::parseUuid(QStringLiteral("0b7c4e2a-9f1d-4c3b-8a6e-5d4c3b2a1f0e")), id);
    EXPECT_EQ(ListCoding::parseUuid(QStringLiteral("0B7C4E2A-9F1D-4C3B-8A6E-5D4C3B2A1F0E")), id);
    // The all-zero id is well formed, so the result holds a null QUuid. That differs from nullopt,
    // which means the text could not be read.
    EXPECT_EQ(ListCoding::parseUuid(QStringLiteral("00000000-0000-0000-0000-000000000000")), QUuid());
    // The form is exact: 36 characters with hyphens in their fixed places. Braces, which
    // QUuid::toString adds by default, are refused, as are missing or misplaced hyphens, a digit
    // beyond F and trailing space.
    const char *bad[] = {"{0B7C4E2A-9F1D-4C3B-8A6E-5D4C3B2A1F0E}",
                         "0B7C4E2A9F1D4C3B8A6E5D4C3B2A1F0E",
                         "0B7C4E2A-9F1D-4C3B-8A6E-5D4C3B2A1F0G",
                         "0B7C4E2A-9F1D-4C3B-8A6E5-D4C3B2A1F0E",
                         "0B7C4E2A-9F1D-4C3B-8A6E-5D4C3B2A1F0E ",
                         "",
                         "pas-un-uuid"};
    for (const char *text : bad)
        EXPECT_EQ(ListCoding::parseUuid(QLatin1String(text)), std::nullopt) << text;
}

TEST(ListCoding, SafePictureNames)
{
    struct Case {
        QString name;
        bool safe;
    };
    // Spaces and accents are fine. Refused are the empty name, a leading dot (which also covers
    // "." and ".."), either kind of slash, and an embedded NUL, at which a C string would end
    // early.
    const Case cases[] = {
        {QStringLiteral("0B7C4E2A-9F1D-4C3B-8A6E-5D4C3B2A1F0E.png"), true},
        {QStringLiteral("photo de vélo.jpg"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral(".cache.png"), false},
        {QStringLiteral("../secret.png"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("a/b.png"), false},
        {QStringLiteral("..\\b.png"), false},
        {QStringLiteral("a") + QChar(0) + QStringLiteral(".png"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListCoding::isSafePictureName(c.name), c.safe) << c.name.toStdString();
}

TEST(ListCoding, OnlyAJsonObjectCanBeRead)
{
    // In turn: no bytes, valid JSON whose top level is an array, string, number or null, an object
    // cut short, text after a complete object, and a byte that is not valid UTF-8.
    const char *unreadable[] = {"",     "[]", "\"liste\"",           "42",
                                "null", "{",  "{\"title\":\"a\"} x", "{\"title\":\"\xff\"}"};
    for (const char *bytes : unreadable)
        EXPECT_THROW(ListCoding::decode(QByteArray(bytes)), ListCoding::DecodeError) << bytes;

    const WishList empty = decoded("{}");
    WishList expected = WishList::makeNew();
    // Both lists carry an id made at random, so it is copied over before the rest is compared.
    expected.id = empty.id;
    EXPECT_FALSE(empty.id.isNull());
    EXPECT_EQ(empty, expected);
    // Two readings of the same text without an id give two different lists, so the id cannot be
    // relied on to stay the same between readings.
    EXPECT_NE(decoded("{}").id, empty.id);
}

TEST(ListCoding, ListFieldsFallBackOneByOne)
{
    const WishList fresh = WishList::makeNew();
    // Wrong types, an unknown paper and an unreadable id sit beside a good message, and each is
    // judged alone: the message is kept, the others take the values of a fresh list, and the
    // unknown key is ignored.
    const WishList list = decoded(R"({"id":"nope","title":null,"greeting":7,"message":"Salut","signature":[],
                                      "paper":"velours","items":{"imageFile":"a.png"},"stickers":"star",
                                      "unknown":{"deep":[1,2]}})");
    EXPECT_FALSE(list.id.isNull());
    EXPECT_EQ(list.title, fresh.title);
    EXPECT_EQ(list.greeting, fresh.greeting);
    EXPECT_EQ(list.message, QStringLiteral("Salut"));
    EXPECT_EQ(list.signature, fresh.signature);
    EXPECT_EQ(list.paper, PaperStyle::seyes);
    EXPECT_TRUE(list.items.empty());
    EXPECT_TRUE(list.stickers.empty());

    // Names are matched with their case, so "Kraft" is unknown and falls back to the default
    // paper.
    EXPECT_EQ(decoded(R"({"paper":"Kraft"})").paper, PaperStyle::seyes);
    EXPECT_EQ(decoded(R"({"paper":"journal"})").paper, PaperStyle::journal);
    // An empty string is a real value and is kept; the default title stands in for a missing or
    // unreadable one.
    EXPECT_EQ(decoded(R"({"title":""})").title, QString());

    // The id of the file name wins over the one inside.
    const QUuid fromName = uuid("E1000000-0000-4000-8000-000000000001");
    EXPECT_EQ(ListCoding::decode(fixture("complete.json"), fromName).id, fromName);
    // The id passed in is used just the same when the JSON has none.
    EXPECT_EQ(ListCoding::decode("{}", fromName).id, fromName);
}

TEST(ListCoding, GiftFieldsFallBackOneByOne)
{
    const QDateTime before = nowToTheSecond();
    // The null and the 3 are not objects and are dropped without disturbing the gift between them.
    // That gift has a file name and nothing else, so the other fields below show their defaults.
    const WishList list = decoded(R"({"items":[null, {"imageFile":"a.png"}, 3]})");
    const QDateTime after = QDateTime::currentDateTimeUtc();
    ASSERT_EQ(list.items.size(), 1u);
    const WishItem &g = list.items[0];
    EXPECT_FALSE(g.id.isNull());
    EXPECT_EQ(g.imageFile, QStringLiteral("a.png"));
    EXPECT_EQ(g.imageAspect, 1);
    EXPECT_TRUE(g.cutPolygon.empty());
    EXPECT_EQ(g.center, (Point{300, 424}));
    EXPECT_EQ(g.width, 180);
    EXPECT_EQ(g.rotation, 0);
    EXPECT_EQ(g.title, QString());
    EXPECT_EQ(g.price, QString());
    EXPECT_EQ(g.link, QString());
    EXPECT_EQ(g.tape, TapeStyle::scotch);
    EXPECT_EQ(g.tapeAngle, 0);
    EXPECT_EQ(g.tapeOffset, 0);
    // The date was missing, so it is the moment of reading, cut to the second. It must lie between
    // the two times taken around the call.
    EXPECT_GE(g.addedAt, before);
    EXPECT_LE(g.addedAt, after);
    EXPECT_EQ(g.addedAt.time().msec(), 0);

    // Each unreadable value takes its default; the gift stays.
    EXPECT_TRUE(giftWith("cutPolygon", "[[0,0],[1,0],0.5]").cutPolygon.empty());
    EXPECT_TRUE(giftWith("cutPolygon", "[[0,0],[1,\"0\"]]").cutPolygon.empty());
    // Numbers after the first two in a point are ignored: [0,0,7] is read as (0, 0).
    EXPECT_EQ(giftWith("cutPolygon", "[[0,0,7],[1,0.5]]").cutPolygon, (std::vector<Point>{{0, 0}, {1, 0.5}}));
    EXPECT_EQ(giftWith("width", "\"180\"").width, 180);
    EXPECT_EQ(giftWith("width", "\"250\"").width, 180); // by default, not by conversion
    EXPECT_EQ(giftWith("width", "205.5").width, 205.5);
    EXPECT_EQ(giftWith("width", "2e2").width, 200);
    EXPECT_EQ(giftWith("rotation", "1e400").rotation, 0); // beyond a double: unreadable, not fatal
    EXPECT_EQ(giftWith("imageAspect", "-1e999").imageAspect, 1);
    EXPECT_EQ(giftWith("imageAspect", "true").imageAspect, 1);
    // A point needs an array of at least two numbers. One number, or an object with x and y, gives
    // the default point, while [1,2,3] gives (1, 2).
    EXPECT_EQ(giftWith("center", "[12]").center, (Point{300, 424}));
    EXPECT_EQ(giftWith("center", "{\"x\":1,\"y\":2}").center, (Point{300, 424}));
    EXPECT_EQ(giftWith("center", "[1,2,3]").center, (Point{1, 2}));
    EXPECT_EQ(giftWith("tape", "\"washi\"").tape, TapeStyle::scotch);
    EXPECT_EQ(giftWith("tape", "\"Gold\"").tape, TapeStyle::scotch);
    EXPECT_EQ(giftWith("tape", "\"greenDots\"").tape, TapeStyle::greenDots);
    EXPECT_EQ(giftWith("title", "[\"Vélo\"]").title, QString());
    EXPECT_EQ(giftWith("link", "null").link, QString());
    EXPECT_EQ(giftWith("tapeOffset", "\"0.5\"").tapeOffset, 0);
    EXPECT_EQ(giftWith("id", "\"0b7c4e2a-9f1d-4c3b-8a6e-5d4c3b2a1f0e\"").id,
              uuid("0B7C4E2A-9F1D-4C3B-8A6E-5D4C3B2A1F0E"));
    // An id in braces is not accepted, so the gift gets a new one: neither null nor the id between
    // the braces.
    EXPECT_FALSE(giftWith("id", "\"{0b7c4e2a-9f1d-4c3b-8a6e-5d4c3b2a1f0e}\"").id.isNull());
    EXPECT_NE(giftWith("id", "\"{0b7c4e2a-9f1d-4c3b-8a6e-5d4c3b2a1f0e}\"").id,
              uuid("0B7C4E2A-9F1D-4C3B-8A6E-5D4C3B2A1F0E"));
    EXPECT_EQ(giftWith("addedAt", "\"2024-12-24T18:30:00+01:00\"").addedAt, utc(2024, 12, 24, 17, 30, 0));
    // An unreadable date takes the time of reading, hence at or after the start of the test. A
    // bare number, as in the next case, is not taken as a date either.
    EXPECT_GE(giftWith("addedAt", "\"24/12/2024\"").addedAt, before);
    EXPECT_GE(giftWith("addedAt", "1735000000").addedAt, before);

    // A gift needs a file name: missing, null or not a string drops it; the empty name is kept.
    EXPECT_TRUE(decoded(R"({"items":[{"title":"sans image"}]})").items.empty());
    EXPECT_TRUE(decoded(R"({"items":[{"imageFile":null}]})").items.empty());
    EXPECT_TRUE(decoded(R"({"items":[{"imageFile":12}]})").items.empty());
    EXPECT_EQ(decoded(R"({"items":[{"imageFile":""}]})").items.size(), 1u);
}

TEST(ListCoding, NumbersBeyondTheRangeOfADouble)
{
    // Too small: the nearest double is zero. Too large: unreadable, so the default.
    const QByteArray tinyWithoutExponent = "0." + QByteArray(400, '0') + "1";
    // A negative exponent does not make a number small: 1 followed by 400 zeros, times 1e-5, is
    // 1e395 and still too large for a double.
    const QByteArray hugeWithNegativeExponent = "1" + QByteArray(400, '0') + "e-5";
    struct Case {
        QByteArray text;
        double width;
    };
    // The size of the whole number decides, not the exponent alone: 0.001e-322 is 1e-325 and
    // rounds to 0, while 0.0001e313 is 1e309 and is unreadable. A result of 180 is the default
    // width, so 0 and 180 tell the two outcomes apart. The exponents of many digits would not fit
    // an integer.
    const Case cases[] = {
        {"1e-400", 0},
        {"-2.5e-999", 0},
        {"0.001e-322", 0},
        {"123e-99999999999999999999999", 0},
        {tinyWithoutExponent, 0},
        {"1e-320", 1e-320},
        {"4.9e-324", 4.9e-324},
        {"1e400", 180},
        {"-1.8e308", 180},
        {"1e99999999999999999999999", 180},
        {hugeWithNegativeExponent, 180},
        {"0.0001e313", 180},
    };
    for (const Case &c : cases)
        EXPECT_EQ(giftWith("width", c.text.constData()).width, c.width) << c.text.constData();
    // A sticker keeps a size that only underflows.
    const WishList list = decoded(R"({"stickers":[{"id":"11111111-2222-4333-8444-555555555555","kind":"heart",
                                      "center":[10,20],"size":40,"rotation":-1e-400}]})");
    // A sticker has no defaults, so an unreadable rotation would have dropped it; finding it here
    // shows that -1e-400 was read as zero.
    ASSERT_EQ(list.stickers.size(), 1u);
    EXPECT_EQ(list.stickers[0].rotation, 0);
}

TEST(ListCoding, StickersNeedEveryField)
{
    EXPECT_EQ(decoded("{\"stickers\":[" + goodSticker + "]}").stickers,
              (std::vector<Sticker>{Sticker{
                  uuid("11111111-2222-4333-8444-555555555555"), StickerKind::heart, {10, 20}, 40, 5}}));
    const char *keys[] = {"id", "kind", "center", "size", "rotation"};
    // Each value is wrong for all five keys: "x" is a string but neither an id nor a known kind,
    // and [1] is an array but too short for a centre.
    const char *badValues[] = {"null", "\"x\"", "[1]", "{}"};
    const QJsonObject good = QJsonDocument::fromJson(goodSticker).object();
    for (const char *key : keys) {
        QJsonObject missing = good;
        missing.remove(QLatin1String(key));
        const QByteArray withoutKey = QJsonDocument(missing).toJson();
        // The incomplete sticker stands before a good one, so a count of 1 shows both that it was
        // dropped and that reading went on after it.
        EXPECT_TRUE(decoded("{\"stickers\":[" + withoutKey + "," + goodSticker + "]}").stickers.size() == 1)
            << key;
        for (const char *value : badValues) {
            QJsonObject bad = good;
            // The value is wrapped in an array to be parsed, since a JSON document from
            // QJsonDocument holds an array or an object, and is then taken out again as a single
            // value.
            bad.insert(QLatin1String(key),
                       QJsonDocument::fromJson(QByteArray("[") + value + "]").array().at(0));
            EXPECT_TRUE(decoded("{\"stickers\":[" + QJsonDocument(bad).toJson() + "]}").stickers.empty())
                << key << " " << value;
        }
    }
    EXPECT_TRUE(decoded(R"({"stickers":[{"id":"11111111-2222-4333-8444-555555555555","kind":"Heart",
                           "center":[10,20],"size":40,"rotation":5}]})")
                    .stickers.empty());
    // A size beyond a double is unreadable, and with no default to fall back on the sticker goes,
    // where a gift with such a width would stay.
    EXPECT_TRUE(decoded(R"({"stickers":[{"id":"11111111-2222-4333-8444-555555555555","kind":"heart",
                           "center":[10,20],"size":1e999,"rotation":5}]})")
                    .stickers.empty());
}

TEST(ListCoding, ReadsADamagedOlderFile)
{
    const QDateTime before = nowToTheSecond();
    // Runs the fallback rules together on one stored file. The good values expected below, such as
    // the price and link of the first gift, must survive beside the damaged ones.
    const WishList list = ListCoding::decode(fixture("damaged.json"));
    const WishList fresh = WishList::makeNew();
    EXPECT_EQ(list.id, uuid("9C8B7A6D-5E4F-4A3B-9C2D-1E0F9A8B7C6D"));
    EXPECT_EQ(list.title, fresh.title);
    EXPECT_EQ(list.greeting, fresh.greeting);
    EXPECT_EQ(list.message, QStringLiteral("Salut !"));
    EXPECT_EQ(list.signature, fresh.signature);
    EXPECT_EQ(list.paper, PaperStyle::seyes);

    ASSERT_EQ(list.items.size(), 3u);
    const WishItem &velo = list.items[0];
    EXPECT_FALSE(velo.id.isNull());
    EXPECT_EQ(velo.imageFile, QStringLiteral("ancien.png"));
    EXPECT_EQ(velo.addedAt, utc(2024, 12, 24, 17, 30, 0));
    EXPECT_EQ(velo.center, (Point{150, 200}));
    EXPECT_TRUE(velo.cutPolygon.empty());
    EXPECT_EQ(velo.imageAspect, 1);
    EXPECT_EQ(velo.width, 180);
    EXPECT_EQ(velo.rotation, 0);
    EXPECT_EQ(velo.tape, TapeStyle::scotch);
    EXPECT_EQ(velo.tapeAngle, -2);
    EXPECT_EQ(velo.tapeOffset, 0);
    EXPECT_EQ(velo.title, QString());
    EXPECT_EQ(velo.price, QStringLiteral("15 €"));
    EXPECT_EQ(velo.link, QStringLiteral("velo.example.com"));

    const WishItem &unnamed = list.items[1];
    EXPECT_EQ(unnamed.imageFile, QString());
    EXPECT_EQ(unnamed.center, (Point{300, 424}));
    EXPECT_EQ(unnamed.width, 205.5);
    // This gift takes the time of reading as its date, so a lower bound is checked in place of a
    // fixed value.
    EXPECT_GE(unnamed.addedAt, before);

    // File names are kept as written; joining them to a folder needs the safety check.
    EXPECT_EQ(list.items[2].imageFile, QStringLiteral("../../secret.png"));
    EXPECT_EQ(list.items[2].tape, TapeStyle::greenDots);
    EXPECT_FALSE(ListCoding::isSafePictureName(list.items[2].imageFile));

    ASSERT_EQ(list.stickers.size(), 2u);
    EXPECT_EQ(list.stickers[0].id, uuid("11111111-2222-4333-8444-555555555555"));
    EXPECT_EQ(
        list.stickers[1],
        (Sticker{uuid("51111111-2222-4333-8444-555555555555"), StickerKind::moon, {30, 40}, 44.25, -3}));

    // What was read is written whole and reads back the same.
    const QByteArray rewritten = ListCoding::encode(list);
    EXPECT_EQ(ListCoding::decode(rewritten), list);
    // Once rewritten, the file is stable: the ids and dates filled in during the first reading are
    // now stored, so reading and writing again changes nothing.
    EXPECT_EQ(ListCoding::encode(ListCoding::decode(rewritten)), rewritten);
}

TEST(ListCoding, JsonStringLiteral)
{
    EXPECT_EQ(ListCoding::jsonString(QStringLiteral("a/b \"c\" \\ é\n\x01")),
              QByteArray("\"a\\/b \\\"c\\\" \\\\ \xc3\xa9\\n\\u0001\""));
}

namespace {

// A list with n gifts of a four-point polygon and m stickers.
WishList listOf(std::size_t gifts, std::size_t stickers)
{
    WishList list = completeList();
    // Shortens the list or fills it up with copies of the first gift; zero leaves it empty. The
    // copies carry the same id, so the loop gives each gift its own.
    list.items.resize(gifts, list.items[0]);
    for (WishItem &item : list.items)
        item.id = QUuid::createUuid();
    list.stickers.resize(stickers, list.stickers[0]);
    for (Sticker &s : list.stickers)
        s.id = QUuid::createUuid();
    return list;
}

// One change to a complete list, with the limit it should break. Cases that must be read leave
// "over" at its default and do not look at it.
struct SizeCase {
    const char *what;
    std::function<void(WishList &)> change;
    ListCoding::TooLarge::Limit over = ListCoding::TooLarge::Limit::fileBytes;
};

// The limit the bytes are refused for; none when they are read.
std::optional<ListCoding::TooLarge::Limit> refusal(const QByteArray &bytes)
{
    // Catches TooLarge and nothing wider: another kind of DecodeError escapes and fails the
    // calling test, so damage cannot pass for a size limit.
    try {
        ListCoding::decode(bytes);
    } catch (const ListCoding::TooLarge &error) {
        EXPECT_TRUE(QString::fromStdString(error.what()).startsWith("liste trop grande : ")) << error.what();
        return error.limit;
    }
    return std::nullopt;
}

} // namespace

TEST(ListCoding, AListUpToWhatASheetCanShowIsReadWhole)
{
    using namespace ListCoding;
    // é takes two bytes in UTF-8, so this text passes only if the limit counts characters of the
    // string and not bytes of the file.
    const QString longest(Limits::textLength, QChar(u'é'));
    const SizeCase cases[] = {
        {"gifts", [](WishList &l) { l = listOf(Limits::gifts, 1); }},
        {"stickers", [](WishList &l) { l = listOf(1, Limits::stickers); }},
        {"polygon",
         [](WishList &l) {
             // The added points all coincide, so they add almost nothing to the length of the
             // outline. It is the number of points that is tested here, and the polygon must come
             // back point for point.
             l.items[0].cutPolygon.resize(Limits::polygonPoints, Point{0.5, 0.25});
         }},
        {"texts",
         [&longest](WishList &l) {
             l.title = l.greeting = l.message = l.signature = longest;
             l.items[0].title = l.items[0].price = l.items[0].link = longest;
         }},
    };
    for (const SizeCase &c : cases) {
        WishList list = completeList();
        c.change(list);
        const QByteArray bytes = encode(list);
        EXPECT_LE(bytes.size(), Limits::fileBytes) << c.what;
        EXPECT_EQ(decode(bytes), list) << c.what;
    }
    // The largest list the limits allow, written at its longest (every number with the most digits,
    // every character escaped), is read again once written.
    const QString escaped(Limits::textLength, QChar(1));
    const double longestNumber = -2.2250738585072014e-308;
    WishList largest = listOf(Limits::gifts, Limits::stickers);
    largest.title = largest.greeting = largest.message = largest.signature = escaped;
    for (WishItem &item : largest.items) {
        item.imageFile = item.title = item.price = item.link = escaped;
        item.cutPolygon.assign(Limits::polygonPoints, Point{longestNumber, longestNumber});
        item.center = {longestNumber, longestNumber};
        item.imageAspect = item.width = item.rotation = item.tapeAngle = item.tapeOffset = longestNumber;
    }
    // The inner assignments set size and rotation, and their value then serves as the second
    // coordinate of the centre.
    for (Sticker &sticker : largest.stickers)
        sticker.center = {longestNumber, sticker.size = sticker.rotation = longestNumber};
    const QByteArray largestBytes = encode(largest);
    // Ties the limits together: raising the count of gifts, points or characters without raising
    // the limit on bytes could let a list be written that is then refused on reading.
    EXPECT_LE(largestBytes.size(), Limits::fileBytes);
    EXPECT_EQ(decode(largestBytes), largest);

    // Elements that cannot be read do not count; white space up to the last byte allowed is fine.
    WishList list = listOf(Limits::gifts, 0);
    // Adds three elements that are not gifts, {} being one for want of a file name. The array then
    // has three more elements than the limit, but the gifts read are exactly at it. The
    // replacement relies on the spacing that encode writes.
    QByteArray bytes = encode(list).replace("\"items\" : [", "\"items\" : [null, 7, {},");
    // Fills the file to exactly the allowed number of bytes, the edge that the next test crosses
    // by one.
    bytes.append(QByteArray(Limits::fileBytes - bytes.size(), ' '));
    EXPECT_EQ(decode(bytes), list);
}

TEST(ListCoding, AListOverWhatASheetCanShowIsRefusedAsDamaged)
{
    using namespace ListCoding;
    using Limit = TooLarge::Limit;
    // One character over the limit, and in plain ASCII, so the file stays small and the text
    // length is the reason for the refusal.
    const QString tooLong(Limits::textLength + 1, QChar(u'a'));
    // Each case breaks one limit and leaves the others alone, so the limit reported is known.
    // Encoding does not apply these limits: the lists are written in full and it is decode that
    // refuses them.
    const SizeCase cases[] = {
        {"gifts", [](WishList &l) { l = listOf(Limits::gifts + 1, 0); }, Limit::gifts},
        {"the old list of 4 000 gifts", [](WishList &l) { l = listOf(4000, 0); }, Limit::gifts},
        {"stickers", [](WishList &l) { l = listOf(0, Limits::stickers + 1); }, Limit::stickers},
        {"polygon",
         [](WishList &l) {
             l.items[1].cutPolygon.resize(Limits::polygonPoints + 1, Point{0.5, 0.25});
         },
         Limit::polygonPoints},
        {"title", [&tooLong](WishList &l) { l.title = tooLong; }, Limit::textLength},
        {"greeting", [&tooLong](WishList &l) { l.greeting = tooLong; }, Limit::textLength},
        {"message", [&tooLong](WishList &l) { l.message = tooLong; }, Limit::textLength},
        {"signature", [&tooLong](WishList &l) { l.signature = tooLong; }, Limit::textLength},
        {"gift title", [&tooLong](WishList &l) { l.items[1].title = tooLong; }, Limit::textLength},
        {"price", [&tooLong](WishList &l) { l.items[1].price = tooLong; }, Limit::textLength},
        {"link", [&tooLong](WishList &l) { l.items[1].link = tooLong; }, Limit::textLength},
    };
    for (const SizeCase &c : cases) {
        WishList list = completeList();
        c.change(list);
        EXPECT_EQ(refusal(encode(list)), c.over) << c.what;
    }
    // One byte over, even of white space, is refused before the document is parsed.
    QByteArray padded = encode(completeList());
    // Without the spaces this is a valid list, so the total of one byte too many is the sole cause
    // of the refusal.
    padded.append(QByteArray(Limits::fileBytes + 1 - padded.size(), ' '));
    EXPECT_EQ(refusal(padded), Limit::fileBytes);
    // Refused as damaged: the callers that catch a damaged list catch these.
    EXPECT_THROW(decode(padded), DecodeError);
    // A document nested deeper than the parser goes is damaged too.
    const QByteArray deep = "{\"x\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}";
    // The 5000 brackets are balanced, so depth alone makes this document unreadable.
    EXPECT_THROW(decode(deep), DecodeError);
}

// Drawing an outline costs in proportion to its length: one going many times round its box (points
// thrown anywhere, from another program or a crafted file) is read as the hull around it, as a cut
// around a subject is; a cut's outline, and one with a few deep notches, are read point for point.
TEST(ListCoding, AnOutlineFarLongerThanItsBoxIsReadAsItsHull)
{
    std::vector<Point> jagged;
    // A fixed start value gives the same points on each run, so a failure can be repeated.
    std::uint64_t state = 7;
    const auto next = [&state] {
        // Unsigned arithmetic wraps around at 64 bits by definition, and the generator relies on
        // that.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the upper 53 bits, as many as a double holds exactly, and scales them by 2 to the
        // power -53, giving a value from 0 up to but not including 1.
        return double(state >> 11) * 0x1.0p-53;
    };
    // Scatters the points over x from 0.1 to 0.9 and y from 0.2 to 0.9. Joined in this random
    // order they cross the box again and again, which makes the outline very long.
    for (std::size_t i = 0; i < ListCoding::Limits::polygonPoints; ++i)
        jagged.push_back({0.1 + 0.8 * next(), 0.2 + 0.7 * next()});
    std::vector<Point> round;
    // Each second point is drawn 3 % towards the middle in x, so the shape has small dents. Its
    // hull would have fewer points, and reading it back unchanged shows that no hull was taken.
    for (int i = 0; i < 120; ++i) {
        const double angle = 2 * M_PI * i / 120;
        round.push_back({0.5 + 0.4 * std::cos(angle) * (i % 2 ? 0.97 : 1), 0.5 + 0.4 * std::sin(angle)});
    }
    // Three teeth as deep as the comb is high.
    const std::vector<Point> comb = {{0, 0}, {0.2, 0}, {0.2, 0.9}, {0.4, 0.9}, {0.4, 0}, {0.6, 0},
                                     {0.6, 0.9}, {0.8, 0.9}, {0.8, 0}, {1, 0},   {1, 1},     {0, 1}};

    WishList list = completeList();
    list.items[0].cutPolygon = jagged;
    list.items[1].cutPolygon = round;
    list.items.push_back(list.items[1]);
    list.items[2].id = QUuid::createUuid();
    // The comb measures 7.6 along its outline (five steps of 0.2, four sides of 0.9 and three of
    // 1) against 4 round its box. Less than twice the box, it must be kept as it is.
    list.items[2].cutPolygon = comb;
    const WishList read = ListCoding::decode(ListCoding::encode(list));
    ASSERT_EQ(read.items.size(), 3u);

    // The hull: a few of the outline's own points, round the same box.
    const std::vector<Point> &hull = read.items[0].cutPolygon;
    ASSERT_GE(hull.size(), 3u);
    EXPECT_LT(hull.size(), 40u);
    // Exact comparison works because coordinates survive the round trip to the last bit, and a
    // hull is made of points already in the outline.
    for (const Point &p : hull)
        EXPECT_NE(std::find(jagged.begin(), jagged.end(), p), jagged.end()) << "a point not of the outline";
    const auto box = [](const std::vector<Point> &points) {
        // Holds least x, least y, greatest x and greatest y. It starts inside out, with 1 for the
        // least and 0 for the greatest, which suits coordinates between 0 and 1: the first point
        // replaces all four.
        std::array<double, 4> b{1, 1, 0, 0};
        for (const Point &p : points)
            b = {std::min(b[0], p.x), std::min(b[1], p.y), std::max(b[2], p.x), std::max(b[3], p.y)};
        return b;
    };
    // The outermost points of an outline belong to its hull, so the boxes must agree exactly;
    // losing one of those points would shrink the box.
    EXPECT_EQ(box(hull), box(jagged));
    EXPECT_EQ(read.items[1].cutPolygon, round);
    EXPECT_EQ(read.items[2].cutPolygon, comb);
}
