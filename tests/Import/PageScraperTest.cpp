/*
 * Feeds hand-written pages, clipboard fragments, picture addresses and raw bytes to the scraper
 * and compares what it returns with literal values. Most page tests go through read(), which
 * parses against one fixed base address and an American locale; tests that assemble their page as
 * a QString call parsePage with the same two constants. Expected addresses are built with url()
 * and urls(), so both sides of a comparison are QUrls. The tests share only constants and helpers,
 * so their order does not matter.
 */
#include "Import/PageScraper.h"

#include "Import/WebAddress.h"
#include "PageTestPrinters.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// The folder matters when resolving: "photos/c.jpg" lands in /jouets/ and "/a.jpg" at the root,
// while poupee.html and ?ref=1 drop out of both.
const QUrl base(QStringLiteral("https://shop.example/jouets/poupee.html?ref=1"));
const QLocale american(QLocale::English, QLocale::UnitedStates);

QUrl url(const char *text)
{
    return QUrl(QString::fromUtf8(text));
}

// Comparing two lists checks order, count and repeats together, so an expected list also states
// which address ranks first.
QList<QUrl> urls(std::initializer_list<const char *> texts)
{
    QList<QUrl> list;
    for (const char *text : texts)
        list.append(url(text));
    return list;
}

PageScraper::PageInfo read(const char *html)
{
    return PageScraper::parsePage(QString::fromUtf8(html), base, american);
}

QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(PageScraper, DecodesCharacterReferences)
{
    // Decoding is a single pass: "&amp;lt;" becomes "&lt;" and stops there. What is not recognised
    // stays as written ("&Eacute;", the capital X of "&#XE9;", a reference with no digits or no
    // semicolon), while a complete reference whose number names no character is removed whole: a
    // surrogate, 12a in decimal, or a value past 0x10FFFF. Leading zeros do not count as overflow,
    // so "&#0000000065;" is still A.
    const std::pair<const char *, const char *> cases[] = {
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"&amp;lt;", "&lt;"},
        {"&quot;a&quot; &apos;b&#39; &lt;i&gt; x&nbsp;y", "\"a\" 'b' <i> x y"},
        {"&eacute;&egrave;&agrave;&ccedil;&euml;&ecirc;&ocirc;", "éèàçëêô"},
        {"&Eacute; &hellip;", "&Eacute; &hellip;"},
        {"caf&#233; caf&#xE9; caf&#xe9;", "café café café"},
        {"&#x1F381;", "🎁"},
        {"a&#XE9;b", "a&#XE9;b"},
        {"a&#xD800;b", "ab"},
        {"a&#12a;b", "ab"},
        {"a&#99999999999;b", "ab"},
        {"a&#x110000;b", "ab"},
        {"&#65&#66;", "&#65B"},
        {"&#;&#x;", "&#;&#x;"},
        {"&#0000000065;", "A"},
    };
    for (const auto &[in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(PageScraper::decodeEntities(QString::fromUtf8(in)), QString::fromUtf8(out));
    }
}

TEST(PageScraper, EveryPatternFindsWhatItIsFor)
{
    // One page per pattern: a pattern that failed to build would find nothing here.
    EXPECT_EQ(read("<meta property=og:image content=/a.jpg>").images, urls({"https://shop.example/a.jpg"}));
    EXPECT_EQ(read("<link rel=image_src href=/b.jpg>").images, urls({"https://shop.example/b.jpg"}));
    EXPECT_EQ(read("<img src=/c.jpg>").images, urls({"https://shop.example/c.jpg"}));
    EXPECT_EQ(read(R"({"image":"https://cdn.example/d.jpg"})").images, urls({"https://cdn.example/d.jpg"}));
    EXPECT_EQ(read("<title>Poupée</title>").title, QStringLiteral("Poupée"));
    EXPECT_EQ(read("\"price\": \"1\u00A0299\"").price, QStringLiteral("1,299"));
    EXPECT_EQ(read("\"price\": 1\u202F299.5,").price, QStringLiteral("1,299.50"));
    EXPECT_EQ(read(R"("price": 12, "priceCurrency": "EUR")").price, QStringLiteral("€12.00"));
    EXPECT_EQ(PageScraper::decodeEntities(QStringLiteral("&#65;")), QStringLiteral("A"));
    EXPECT_EQ(PageScraper::nameFromImageURL(url("https://x.example/12px-Red_bike.png")),
              QStringLiteral("Red bike"));
}

TEST(PageScraper, OrdersCandidatesAndDropsRepeatsAndJunk)
{
    // The secure address stands fifth on the page but must come out first. main.jpg appears under
    // two keys and counts once, logo-shop.png is junk, a link without href gives nothing, and a
    // rel of "image_src icon" does not count as image_src.
    const PageScraper::PageInfo info = read(R"(
        <meta name="twitter:image" content="https://cdn.example/main.jpg">
        <meta property="og:image" content="https://cdn.example/main.jpg">
        <meta property="og:image:url" content="https://cdn.example/logo-shop.png">
        <meta itemprop="image" content="//cdn.example/side.jpg">
        <meta property="og:image:secure_url" content="/secure.jpg">
        <link rel="IMAGE_SRC" href="/zoom.jpg?w=1&amp;h=2">
        <link rel="image_src">
        <link rel="image_src icon" href="/other.jpg">
        <script>{"image": ["https:\/\/cdn.example\/json.jpg"]}</script>
        <img src="/never-read.jpg">)");
    EXPECT_EQ(info.images, urls({"https://shop.example/secure.jpg", "https://cdn.example/main.jpg",
                                 "https://cdn.example/side.jpg", "https://shop.example/zoom.jpg?w=1&h=2",
                                 "https://cdn.example/json.jpg"}));
}

TEST(PageScraper, ReadsMetaTagsByTheirFirstKey)
{
    // Names and keys match in either case, while the value keeps its own. The first tag with a key
    // wins, and property decides when a tag also has a name, so the title comes from the tag named
    // "ignored", trimmed and decoded.
    const PageScraper::PageInfo info = read(R"(
        <META PROPERTY="OG:IMAGE" CONTENT="/Photos/Big.JPG">
        <meta property="og:image" content="/second.jpg">
        <meta property="og:title" name="ignored" content="  Poupée &amp; Lina ">
        <meta property="og:title" content="Second">)");
    EXPECT_EQ(info.images, urls({"https://shop.example/Photos/Big.JPG"}));
    EXPECT_EQ(info.title, QStringLiteral("Poupée & Lina"));
}

TEST(PageScraper, ResolvesRelativeAddressesAgainstTheBase)
{
    // An address starting with // takes the scheme of the base. Surrounding spaces, tabs and
    // newlines are trimmed before resolving, and a data address passes through unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"/img/a.jpg", "https://shop.example/img/a.jpg"},
        {"//cdn.example/b.jpg", "https://cdn.example/b.jpg"},
        {"photos/c.jpg", "https://shop.example/jouets/photos/c.jpg"},
        {"  \n https://other.example/d.jpg \t", "https://other.example/d.jpg"},
        {"data:image/png;base64,AAAA", "data:image/png;base64,AAAA"},
    };
    for (const auto &[given, expected] : cases) {
        SCOPED_TRACE(given);
        // The value needs its quotes: one case holds spaces and a newline, which would end an
        // unquoted value.
        const QString page =
            QStringLiteral("<meta property='og:image' content='%1'>").arg(QString::fromUtf8(given));
        EXPECT_EQ(PageScraper::parsePage(page, base, american).images, urls({expected}));
    }
}

TEST(PageScraper, DropsJunkPictures)
{
    // The words are matched anywhere in the address and in either case: "silicone" holds "icon",
    // PIXEL sits in the query and captcha in the host.
    for (const char *junk : {"https://cdn.example/logo.png", "https://cdn.example/silicone-case.jpg",
                             "https://cdn.example/a.svg", "https://cdn.example/p.jpg?x=PIXEL",
                             "https://captcha.example/a.jpg", "https://cdn.example/blank.gif"}) {
        SCOPED_TRACE(junk);
        const QString page = QStringLiteral("<meta property=og:image content=%1>"
                                            "<meta name=twitter:image content=https://cdn.example/bike.jpg>")
                                 .arg(QString::fromUtf8(junk));
        EXPECT_EQ(PageScraper::parsePage(page, base, american).images,
                  urls({"https://cdn.example/bike.jpg"}));
    }
}

TEST(PageScraper, FallsBackToTheFirstPictureTags)
{
    // Thirty-nine junk icons take up the first tags, i running from 0 to 38. The limit of forty
    // counts tags looked at, not pictures kept: the fortieth is read and the forty-first is not.
    QString page;
    for (int i = 0; i < 39; ++i)
        page += QStringLiteral("<img src=/icons/i%1.png>").arg(i);
    page += QStringLiteral("<img src=/fortieth.jpg><img src=/forty-first.jpg>");
    EXPECT_EQ(PageScraper::parsePage(page, base, american).images,
              urls({"https://shop.example/fortieth.jpg"}));

    // At most three pictures are kept. The tag without a source and the second 1.jpg use up no
    // place, so 3.jpg gets in and 4.jpg does not.
    EXPECT_EQ(
        read("<img src=1.jpg><img alt=none><img src=2.jpg><img src=1.jpg><img src=3.jpg><img src=4.jpg>")
            .images,
        urls({"https://shop.example/jouets/1.jpg", "https://shop.example/jouets/2.jpg",
              "https://shop.example/jouets/3.jpg"}));
    // Any earlier candidate turns the fallback off.
    EXPECT_EQ(read("<img src=/a.jpg><link rel=image_src href=/b.jpg>").images,
              urls({"https://shop.example/b.jpg"}));
}

TEST(PageScraper, PicksTheBestSourceOfAPicture)
{
    // A srcset beats src, and its last entry is taken, here also the largest. Entries are split at
    // commas even inside an address, so "/b,c.jpg 200w" ends in c.jpg, which resolves under
    // /jouets/. A srcset holding just " , " still shuts out data-srcset, and src is used. Among
    // single addresses data-old-hires goes before data-src, and data-src before src.
    const std::pair<const char *, const char *> cases[] = {
        {"<img src=/s.jpg srcset='/a.jpg 1x, /b.jpg 2x,\t/c.jpg 3x'>", "https://shop.example/c.jpg"},
        {"<img srcset='/a.jpg 100w, /b,c.jpg 200w'>", "https://shop.example/jouets/c.jpg"},
        {"<img data-srcset='/d.jpg 1x, /e.jpg 2x' src=/s.jpg>", "https://shop.example/e.jpg"},
        {"<img srcset=' , ' data-srcset='/d.jpg' src=/s.jpg>", "https://shop.example/s.jpg"},
        {"<img src=/s.jpg data-src=/lazy.jpg data-old-hires=/hires.jpg>", "https://shop.example/hires.jpg"},
        {"<img src=/s.jpg data-src=/lazy.jpg>", "https://shop.example/lazy.jpg"},
        {"<img src=\"/a.jpg?x=1&amp;y=2\">", "https://shop.example/a.jpg?x=1&y=2"},
    };
    for (const auto &[tag, expected] : cases) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(read(tag).images, urls({expected}));
    }
}

TEST(PageScraper, ScansTagsAndAttributesLikeTheShops)
{
    // With alt="a>b" the tag is cut before its src is reached, so it yields no picture; an empty
    // src likewise leaves the choice to the next tag.
    const std::pair<const char *, QList<QUrl>> cases[] = {
        // Tag names end at a word boundary, in either case.
        {"<imgx src=/a.jpg><IMG SRC=/b.jpg>", urls({"https://shop.example/b.jpg"})},
        // A ">" inside a quoted value ends the tag there.
        {"<img alt=\"a>b\" src=/a.jpg><img src=/b.jpg>", urls({"https://shop.example/b.jpg"})},
        // Comments and scripts are not skipped.
        {"<!-- <img src=/a.jpg> -->", urls({"https://shop.example/a.jpg"})},
        // Single quotes, unquoted values, spaces around "=", bare attributes.
        {"<img hidden src = '/a b.jpg'>", urls({"https://shop.example/a%20b.jpg"})},
        // A later attribute of the same name wins.
        {"<img src=/a.jpg SRC=/b.jpg>", urls({"https://shop.example/b.jpg"})},
        {"<img src=\"\"><img src=/c.jpg>", urls({"https://shop.example/c.jpg"})},
    };
    for (const auto &[html, expected] : cases) {
        SCOPED_TRACE(html);
        EXPECT_EQ(read(html).images, expected);
    }
}

TEST(PageScraper, ReadsTheTitle)
{
    EXPECT_EQ(read("<meta name=twitter:title content=Twitter><title>Element</title>").title,
              QStringLiteral("Twitter"));
    // A blank title tag still settles the matter: the result holds an empty string rather than
    // nothing, and the title element is not tried. An empty title element, by contrast, counts as
    // no title.
    EXPECT_EQ(read("<meta property=og:title content='   '><title>Element</title>").title, QString());
    EXPECT_EQ(read("<TITLE lang=fr>\n  Train &eacute;lectrique  \n</Title>").title,
              QStringLiteral("Train électrique"));
    EXPECT_EQ(read("<title></title>").title, std::nullopt);
    EXPECT_EQ(read("<p>nothing</p>").title, std::nullopt);
}

TEST(PageScraper, ReadsThePrice)
{
    // An itemprop price is read from a meta tag but not from a span. Currency codes work in either
    // case, and the currency sets the decimals: 19.99 in jpy rounds to ¥20. In "1.234,56" the last
    // separator is the decimal one. Zero and text without a number give no price.
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {"<meta property=product:price:amount content=24.90><meta property=product:price:currency "
         "content=EUR>",
         QStringLiteral("€24.90")},
        {"<meta property=og:price:amount content='1 299,5'>", QStringLiteral("1,299.50")},
        {"<span itemprop=price content=12><meta itemprop=priceCurrency content=usd>", std::nullopt},
        {"<meta itemprop=price content=12><meta itemprop=priceCurrency content=usd>",
         QStringLiteral("$12.00")},
        {R"({"offers": {"price": "19.99", "priceCurrency": "jpy"}})", QStringLiteral("¥20")},
        {R"({"price":"1.234,56"})", QStringLiteral("1,234.56")},
        // A meta amount ends the search even when it does not read.
        {R"(<meta property=product:price:amount content="12,99 €"> {"price": "5"})", std::nullopt},
        {R"({"price": "0,00"})", std::nullopt},
        {R"({"price": "gratuit"})", std::nullopt},
        {"<p>no price</p>", std::nullopt},
    };
    for (const auto &[html, expected] : cases) {
        SCOPED_TRACE(html);
        EXPECT_EQ(read(html).price, expected);
    }
}

TEST(PageScraper, SurvivesLoneSurrogates)
{
    // A lone surrogate has no valid UTF-8 form, so the page is put together in UTF-16 here and not
    // through read().
    QString page = QStringLiteral("<title>A");
    page += QChar(0xD800);
    page += QStringLiteral("B</title><meta property=og:image content=/a.jpg>");
    const PageScraper::PageInfo info = PageScraper::parsePage(page, base, american);
    EXPECT_EQ(info.images, urls({"https://shop.example/a.jpg"}));
    EXPECT_EQ(info.title, QStringLiteral("A\uFFFDB"));
}

TEST(PageScraper, ReadsAClipboardFragment)
{
    // A fragment is read with no base address, so /relative/page and /relative.jpg are dropped
    // while //cdn.example is taken as https. The mailto link and the link to photo.JPG are passed
    // over before the link is chosen.
    const PageScraper::Fragment fragment = PageScraper::parseFragment(QStringLiteral(R"(
        <a href="/relative/page">x</a>
        <a href="mailto:elf@example.org">x</a>
        <a href="https://shop.example/big/photo.JPG">zoom</a>
        <img src="//cdn.example/a.jpg" alt="">
        <img srcset="https://cdn.example/b-1x.jpg 1x, https://cdn.example/b-2x.jpg 2x" alt="Vélo &amp; casque">
        <img src="/relative.jpg" alt="Later">
        <img src="data:image/png;base64,AAAA">
        <img src="//cdn.example/a.jpg">
        <a href="https://shop.example/velo?id=3&amp;c=1">Vélo</a>
        <a href="https://shop.example/other">Other</a>)"));
    // Repeats stay here, unlike in parsePage: a.jpg is listed twice.
    EXPECT_EQ(fragment.imageURLs, urls({"https://cdn.example/a.jpg", "https://cdn.example/b-2x.jpg",
                                        "data:image/png;base64,AAAA", "https://cdn.example/a.jpg"}));
    // The first picture's alt is empty, so the next one with text is used.
    EXPECT_EQ(fragment.alt, QStringLiteral("Vélo & casque"));
    EXPECT_EQ(fragment.link, url("https://shop.example/velo?id=3&c=1"));

    const PageScraper::Fragment empty = PageScraper::parseFragment(QStringLiteral("<p>text</p>"));
    EXPECT_EQ(empty, PageScraper::Fragment());
}

TEST(PageScraper, NamesAPictureFromItsFileName)
{
    // The last path segment counts, without its query, extension or a size prefix such as 220px-;
    // underscores become spaces and outer ones go. A trailing slash does not hide the segment. One
    // word (Robot), a numbered name (IMG_2043), an ftp address, and an address with no scheme or
    // no path give no name.
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {"https://upload.example/thumb/220px-Red_bike.jpg", QStringLiteral("Red bike")},
        {"HTTPS://upload.example/Poup%C3%A9e_Lina.png?w=3", QStringLiteral("Poupée Lina")},
        {"https://upload.example/a/Train_electrique/", QStringLiteral("Train electrique")},
        {"https://upload.example/__Red_bike__.png", QStringLiteral("Red bike")},
        {"https://upload.example/Robot.png", std::nullopt},
        {"https://upload.example/IMG_2043.jpg", std::nullopt},
        {"https://upload.example/lego+duplo_set.jpg", std::nullopt},
        {"ftp://upload.example/Red_bike.jpg", std::nullopt},
        {"/Red_bike.jpg", std::nullopt},
        {"https://upload.example", std::nullopt},
    };
    for (const auto &[address, expected] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(PageScraper::nameFromImageURL(url(address)), expected);
    }
}

TEST(PageScraper, DecodesDataAddresses)
{
    const QByteArray png = pngBytes();
    const QString base64 = QString::fromLatin1(png.toBase64());
    // Whitespace inside base64 is skipped, whether escaped or plain. Padding is strict: it may be
    // neither missing nor in the middle. Without ;base64 the body is percent-decoded, and %FF,
    // which is not valid UTF-8, is refused. An empty body is still a result: an empty array rather
    // than none.
    const std::pair<QString, std::optional<QByteArray>> cases[] = {
        {"data:image/png;base64," + base64, png},
        {"data:image/png;base64," + base64.left(8) + "%0A  " + base64.mid(8), png},
        {"data:image/png;charset=x;base64," + QString::fromLatin1(QUrl::toPercentEncoding(base64)), png},
        {QStringLiteral("data:image/png;base64,SGVsbG8"), std::nullopt},
        {QStringLiteral("data:image/png;base64,SGVs=bG8="), std::nullopt},
        {QStringLiteral("data:text/plain;base64,SGVsbG8="), std::nullopt},
        {QStringLiteral("data:IMAGE/png;base64,SGVsbG8="), std::nullopt},
        {QStringLiteral("data:image/png;base64"), std::nullopt},
        {QStringLiteral("data:image/svg+xml,%3Csvg%20a='1'%3E"), QByteArray("<svg a='1'>")},
        {QStringLiteral("data:image/svg+xml,%FF"), std::nullopt},
        {QStringLiteral("data:image/svg+xml,"), QByteArray()},
    };
    for (const auto &[address, expected] : cases) {
        SCOPED_TRACE(address.left(60).toStdString());
        EXPECT_EQ(WebAddress::decodeDataURL(QUrl(address)), expected);
    }
}

TEST(PageScraper, RecognisesPictureSignatures)
{
    // Pads the given bytes with zeros up to size, which must be at least the number of values.
    // They are ints because 0x89 and 0xFF do not fit a signed char.
    auto bytes = [](std::initializer_list<int> values, int size) {
        QByteArray data(size, '\0');
        int i = 0;
        for (const int value : values)
            data[i++] = char(value);
        return data;
    };
    // The same GIF signature passes at 12 bytes and fails at 11. RIFF alone is not enough: WEBP
    // must follow the four length bytes. HEIC has its ftyp at offset 4, after the box size.
    const std::tuple<const char *, QByteArray, bool> cases[] = {
        {"png", bytes({0x89, 'P', 'N', 'G'}, 12), true},
        {"jpeg", bytes({0xFF, 0xD8, 0xFF}, 12), true},
        {"gif", bytes({'G', 'I', 'F', '8', '9', 'a'}, 12), true},
        {"webp", bytes({'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'}, 12), true},
        {"riff wave", bytes({'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E'}, 12), false},
        {"heic", bytes({0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'}, 16), true},
        {"bmp", bytes({'B', 'M'}, 12), true},
        {"gif short", bytes({'G', 'I', 'F', '8', '9', 'a'}, 11), false},
        {"bmp short", bytes({'B', 'M'}, 2), false},
        {"html", QByteArray("<!doctype html><html>"), false},
        {"empty", QByteArray(), false},
        {"real png", pngBytes(), true},
    };
    for (const auto &[name, data, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PageScraper::isImageData(data), expected);
    }
}
