/*
 * Builds pasteboard contents by hand, passes them to ImageIntake and compares the answer with what
 * a user would expect to receive. Most tests are tables: entries of type and bytes become a
 * QMimeData through pasteboard(), ImageIntake::request() turns that into an optional request, and
 * describe() flattens the request into a Described that can be compared by value. A request
 * carries either local files or a list of sources (decoded pictures, promised files, web
 * addresses), plus a title and a link. Other tests put canAccept() and webURL() to the same kind
 * of table, and the last one counts how often the pasteboard is questioned.
 */
#include "Import/ImageIntake.h"
#include "IntakeTestSupport.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QMap>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace IntakeTest;

namespace {

QString t(const char *text)
{
    return QString::fromUtf8(text);
}

// Ends every address with CR LF, the last one too, as the text/uri-list format asks.
QByteArray uriList(std::initializer_list<const char *> urls)
{
    QByteArray list;
    for (const char *url : urls)
        list += QByteArray(url) + "\r\n";
    return list;
}

// Gives addresses numbered from 0, so fileList(2) holds cadeau0.jpg and cadeau1.jpg. Nothing here
// creates these files, so the expected results rest on their names alone.
QByteArray fileList(int count, const char *extension = "jpg")
{
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += "file:///tmp/cadeau" + QByteArray::number(i) + "." + extension + "\r\n";
    return list;
}

// The expected counterpart of fileList(): stem, numbering and default extension have to stay the
// same in both, or the file count cases fail for the wrong reason.
QStringList fileNames(int count, const char *extension = "jpg")
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("file:///tmp/cadeau%1.%2").arg(i).arg(QLatin1String(extension));
    return names;
}

// Holds three separate facts for the reader to find: the page in href, the picture in src and the
// title in alt. The encoding test replaces the alt text by searching for these exact words, so
// changing them here means changing them there.
const QByteArray copiedImageHTML = "<meta charset='utf-8'><a href=\"https://shop.example/p/42\"><img "
                                   "src=\"https://cdn.example/img/robot.jpg\" "
                                   "alt=\"Robot qui danse\"></a>";

// A pasteboard that counts what it is asked: on the clipboard every question is a round trip.
class CountingPasteboard final : public QMimeData {
public:
    // Mutable, because the overrides that count are const.
    mutable int typeLists = 0;
    mutable QMap<QString, int> reads;

    // QMimeData::hasFormat() goes through formats() as well, so testing for a single type counts
    // as listing them all.
    QStringList formats() const override
    {
        ++typeLists;
        return QMimeData::formats();
    }

protected:
    // The hook behind data(), text() and the other getters, so a read is counted whichever of them
    // is used.
    QVariant retrieveData(const QString &type, QMetaType metaType) const override
    {
        // The map creates a zero on first use, so a type that was not asked for has no entry at
        // all.
        ++reads[type];
        return QMimeData::retrieveData(type, metaType);
    }
};

// One row of the table, filled by position. The two flags are neighbours of the same type, so
// swapping them in a row still compiles and tests something else.
struct RequestCase {
    const char *name;
    Entries entries;
    bool allowPromises = false;
    // With this set, the rows expect decoded pictures or at most five files: fileList(5) is taken
    // whole and fileList(6) gives no request. Web addresses are left out, so the copied HTML alone
    // gives nothing.
    bool imagesOnly = false;
    // An empty optional means that no request may be made. Otherwise the values stand in the order
    // sources, files, title, link.
    std::optional<Described> expected;
};

} // namespace

TEST(ImageIntakeRequest, Table)
{
    // The size is what identifies a picture in the results: this one is described as "pasted
    // 40x30".
    const QByteArray picture = pictureBytes(40, 30);
    // An address, a newline and a title, in little-endian UTF-16 without a byte order mark. Both
    // differ from what the copied HTML says, so the rows that offer the two together also show
    // that the HTML's alt text and page link win.
    const QByteArray mozLink = utf16(t("https://cdn.example/img/robot.jpg\nLien du robot"), true, false);
    // Files are chosen by extension in either case: of the seven addresses in the first row,
    // a.jpg, b.JPEG and d.png remain, in their order. Once files are offered, other data beside
    // them is ignored, even a valid TIFF. The link is the first web address that is not a picture,
    // so ROBOT.JPG is passed over for the shop page, though both remain sources. Without alt text
    // the title comes from a file name: petit_train_bleu.jpg becomes "petit train bleu". An
    // address offered several ways appears once.
    const std::vector<RequestCase> cases{
        {"a file manager's drag of three pictures and a text file",
         {{t("text/uri-list"), uriList({"file:///tmp/a.jpg", "file:///tmp/notes.txt", "file:///tmp/b.JPEG",
                                        "file:///tmp/sans-extension", "file:///tmp/c.inconnu",
                                        "file:///tmp/e.p%00ng", "file:///tmp/d.png"})},
          {t("text/plain"), "/tmp/a.jpg"}},
         true,
         false,
         Described{{}, {t("file:///tmp/a.jpg"), t("file:///tmp/b.JPEG"), t("file:///tmp/d.png")}, {}, {}}},
        {"files that are no pictures hide the picture data beside them",
         {{t("text/uri-list"), uriList({"file:///tmp/notes.txt"})},
          {t("image/tiff"), pictureBytes(8, 8, "TIFF")}},
         true,
         false,
         std::nullopt},
        {"a file manager's copy",
         {{t("x-special/gnome-copied-files"), "copy\nfile:///tmp/train%20bleu.png\nfile:///tmp/lettre.odt"}},
         false,
         false,
         Described{{}, {t("file:///tmp/train bleu.png")}, {}, {}}},
        {"the wand takes five files",
         {{t("text/uri-list"), fileList(5)}},
         false,
         true,
         Described{{}, fileNames(5), {}, {}}},
        {"the wand refuses six files", {{t("text/uri-list"), fileList(6)}}, false, true, std::nullopt},
        {"a paste takes six files",
         {{t("text/uri-list"), fileList(6, "png")}},
         false,
         false,
         Described{{}, fileNames(6, "png"), {}, {}}},
        {"a picture two pixels wide is no picture",
         {{t("image/png"), pictureBytes(2, 10)}},
         false,
         false,
         std::nullopt},
        {"three pixels wide is enough",
         {{t("image/png"), pictureBytes(3, 10)}},
         false,
         false,
         Described{{t("pasted 3x10")}, {}, {}, {}}},
        {"an alias type and undecodable data before it",
         {{t("image/png"), "not a png"}, {t("image/jpg"), pictureBytes(12, 9, "JPEG")}},
         false,
         false,
         Described{{t("pasted 12x9")}, {}, {}, {}}},
        {"a browser's copied image on the wand's road",
         {{t("image/png"), picture}, {t("text/html"), copiedImageHTML}, {t("text/x-moz-url"), mozLink}},
         false,
         true,
         Described{{t("pasted 40x30")}, {}, t("Robot qui danse"), t("https://shop.example/p/42")}},
        {"the same copy pasted",
         {{t("image/png"), picture}, {t("text/html"), copiedImageHTML}, {t("text/x-moz-url"), mozLink}},
         false,
         false,
         Described{{t("pasted 40x30"), t("https://cdn.example/img/robot.jpg")},
                   {},
                   t("Robot qui danse"),
                   t("https://shop.example/p/42")}},
        {"the wand without a picture", {{t("text/html"), copiedImageHTML}}, false, true, std::nullopt},
        {"a fragment without alt text is named after its pictures",
         {{t("text/html"), "<img src=\"https://cdn.example/x/a.png\"><img src=\"https://cdn.example/x/"
                           "petit_train_bleu.jpg\">"}},
         false,
         false,
         Described{{t("https://cdn.example/x/a.png"), t("https://cdn.example/x/petit_train_bleu.jpg")},
                   {},
                   t("petit train bleu"),
                   {}}},
        {"a link name of blanks gives no title",
         {{t("_NETSCAPE_URL"), "https://exemple.fr/page\n   \t"}},
         false,
         false,
         Described{{t("https://exemple.fr/page")}, {}, {}, t("https://exemple.fr/page")}},
        {"an address with blanks around it",
         {{t("text/plain"), "  \thttps://exemple.fr/jouet \n"}},
         false,
         false,
         Described{{t("https://exemple.fr/jouet")}, {}, {}, t("https://exemple.fr/jouet")}},
        {"a text with a space inside",
         {{t("text/plain"), "https://exemple.fr/un jouet"}},
         false,
         false,
         std::nullopt},
        {"another scheme", {{t("text/plain"), "ftp://exemple.fr/jouet.png"}}, false, false, std::nullopt},
        {"an upper-case scheme",
         {{t("text/plain"), "HTTPS://exemple.fr/jouet"}},
         false,
         false,
         Described{{t("https://exemple.fr/jouet")}, {}, {}, t("https://exemple.fr/jouet")}},
        {"one address offered three ways and as text",
         {{t("text/uri-list"), uriList({"https://exemple.fr/jouet"})},
          {t("text/x-moz-url"), utf16(t("https://exemple.fr/jouet\nUn jouet"), true, true)},
          {t("_NETSCAPE_URL"), "https://exemple.fr/jouet\nUn jouet"},
          {t("text/plain"), "https://exemple.fr/jouet"}},
         false,
         false,
         Described{{t("https://exemple.fr/jouet")}, {}, t("Un jouet"), t("https://exemple.fr/jouet")}},
        {"a picture address is never the link, whatever its case",
         {{t("text/uri-list"), uriList({"https://cdn.example/ROBOT.JPG", "https://shop.example/robot"})}},
         false,
         false,
         Described{{t("https://cdn.example/ROBOT.JPG"), t("https://shop.example/robot")},
                   {},
                   {},
                   t("https://shop.example/robot")}},
        {"a data address is never the link",
         {{t("text/html"), "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\">"},
          {t("text/plain"), "https://shop.example/robot"}},
         false,
         false,
         Described{{t("data:image/gif;base64,R0lGODlhAQABAAAAACw="), t("https://shop.example/robot")},
                   {},
                   {},
                   t("https://shop.example/robot")}},
        {"a password manager's copy is never read",
         {{t("image/png"), picture}, {t("x-kde-passwordManagerHint"), "secret"}},
         false,
         false,
         std::nullopt},
        {"plain words", {{t("text/plain"), "un robot qui danse"}}, false, false, std::nullopt},
        {"nothing at all", {}, true, false, std::nullopt},
    };
    for (const RequestCase &c : cases) {
        const auto data = pasteboard(c.entries);
        ImageIntake::Options options;
        // setFlag() with false clears the flag, so both calls can run for each row without a
        // condition.
        options.setFlag(ImageIntake::Option::allowPromises, c.allowPromises);
        options.setFlag(ImageIntake::Option::imagesOnly, c.imagesOnly);
        const std::optional<ImageIntake::Request> made = ImageIntake::request(data.get(), options);
        // Stops the test on a mismatch, because the comparison below dereferences the expected
        // value whenever a request was made.
        ASSERT_EQ(made.has_value(), c.expected.has_value()) << c.name;
        if (made) {
            EXPECT_EQ(describe(*made), *c.expected) << c.name;
            // Exactly one of the two lists may be filled. With three files and no sources this
            // reads false != true and passes; both empty or both filled would give equal sides and
            // fail.
            EXPECT_TRUE(made->files.isEmpty() != made->sources.empty()) << c.name;
        }
    }
}

TEST(ImageIntakeRequest, HtmlIsReadInTheEncodingsBrowsersSend)
{
    // The accented letter is what makes the encodings tell apart: é is two bytes in UTF-8 (C3 A9)
    // but one 16-bit unit in UTF-16, so a wrong decoding shows up in the title.
    const QString html = QString::fromUtf8(copiedImageHTML)
                             .replace(QStringLiteral("Robot qui danse"), QStringLiteral("Poupée de chiffon"));
    const Described expected{{t("https://cdn.example/img/robot.jpg")},
                             {},
                             QStringLiteral("Poupée de chiffon"),
                             t("https://shop.example/p/42")};
    // The two flags of utf16() are little-endian and byte order mark. Without a mark only the
    // bytes hint at the encoding: "<" is 3C 00 in UTF-16LE. The closing NULs, one 16-bit unit or
    // one or two single bytes, must leave no trace in the result.
    const std::vector<std::pair<const char *, QByteArray>> encodings{
        {"UTF-8", html.toUtf8()},
        {"UTF-16LE with mark", utf16(html, true, true)},
        {"UTF-16LE without mark", utf16(html, true, false)},
        {"UTF-16BE with mark", utf16(html, false, true)},
        {"UTF-16LE with a closing NUL", utf16(html + QChar(0), true, false)},
        {"UTF-8 with a closing NUL", html.toUtf8() + '\0'},
        {"UTF-8 with two closing NULs", html.toUtf8() + QByteArray(2, '\0')},
    };
    for (const auto &[name, bytes] : encodings) {
        const auto data = pasteboard({{t("text/html"), bytes}});
        const auto made = ImageIntake::request(data.get(), {});
        ASSERT_TRUE(made.has_value()) << name;
        EXPECT_EQ(describe(*made), expected) << name;
    }
}

TEST(ImageIntakeRequest, PromisesAreTakenOnlyOnTheDropRoadAndOnlyForPictures)
{
    const QByteArray picture = pictureBytes(20, 10);
    // The direct save entry is empty and only announces the promise. The bytes come from
    // application/octet-stream, and the address supplies the name and with it the file type.
    const Entries chromium{{t("XdndDirectSave0"), QByteArray()},
                           {t("application/octet-stream"), picture},
                           {t("text/uri-list"), uriList({"https://cdn.example/jouets/ours_en_peluche.png"})}};
    {
        const auto data = pasteboard(chromium);
        const auto dropped = ImageIntake::request(data.get(), ImageIntake::Option::allowPromises);
        ASSERT_TRUE(dropped.has_value());
        // The promise comes ahead of the address. The std::get below depends on that order and
        // throws if the first source is of another kind.
        EXPECT_EQ(describe(*dropped).sources,
                  (QStringList{t("promise"), t("https://cdn.example/jouets/ours_en_peluche.png")}));
        // A reference into the request, so it must not be used after dropped has gone.
        const auto &promised = std::get<std::shared_ptr<PromisedFile>>(dropped->sources.front());
        // Received at once, from the bytes copied out of the drop.
        std::optional<QString> file;
        // Kept apart from file, since an empty optional is also a possible answer: file alone
        // could not tell a failed promise from one still pending.
        bool settled = false;
        QObject context;
        promised->value(&context, [&](const std::optional<QString> &f) {
            file = f;
            settled = true;
        });
        // The callback writes to locals by reference, and they are read only once it has run;
        // otherwise the test ends here.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return settled; }));
        ASSERT_TRUE(file.has_value());
        // The name is the last part of the address in the uri-list.
        EXPECT_EQ(QFileInfo(*file).fileName(), t("ours_en_peluche.png"));
        EXPECT_EQ(QFileInfo(*file).size(), picture.size());

        // The same pasteboard without allowPromises: the promise drops out and the address alone
        // remains.
        const auto pasted = ImageIntake::request(data.get(), {});
        ASSERT_TRUE(pasted.has_value());
        EXPECT_EQ(describe(*pasted).sources,
                  QStringList{t("https://cdn.example/jouets/ours_en_peluche.png")});
    }

    // An empty list of sources stands for no request at all.
    struct Case {
        const char *name;
        Entries entries;
        QStringList sources;
    };
    // A known type decides whether a promise is kept: notice.pdf is refused and leaves just its
    // address, while bytes without any name are given the benefit of the doubt. A direct save
    // without octet-stream data does not count as a promise. For Firefox the destination file name
    // decides, so robot.png is kept, and robot.html gives nothing, not even its address as a
    // source.
    const std::vector<Case> cases{
        {"a promised document is refused",
         {{t("XdndDirectSave0"), QByteArray()},
          {t("application/octet-stream"), "%PDF-1.4"},
          {t("text/uri-list"), uriList({"https://cdn.example/notice.pdf"})}},
         {t("https://cdn.example/notice.pdf")}},
        {"a promise without a known type may be a picture",
         {{t("XdndDirectSave0"), QByteArray()}, {t("application/octet-stream"), picture}},
         {t("promise")}},
        {"a promise with nothing to write is none",
         {{t("XdndDirectSave0"), QByteArray()}, {t("text/plain"), "https://shop.example/robot"}},
         {t("https://shop.example/robot")}},
        {"a picture on the pasteboard wins over a promise",
         {{t("image/png"), picture},
          {t("XdndDirectSave0"), QByteArray()},
          {t("application/octet-stream"), picture}},
         {t("pasted 20x10")}},
        {"Firefox's promise of a picture",
         {{t("application/x-moz-file-promise-url"),
           utf16(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(picture.toBase64()), true,
                 false)},
          {t("application/x-moz-file-promise-dest-filename"), "robot.png"}},
         {t("promise")}},
        {"Firefox's promise of a page archive",
         {{t("application/x-moz-file-promise-url"), "https://shop.example/robot"},
          {t("application/x-moz-file-promise-dest-filename"), "robot.html"}},
         {}},
    };
    for (const Case &c : cases) {
        const auto data = pasteboard(c.entries);
        const auto made = ImageIntake::request(data.get(), ImageIntake::Option::allowPromises);
        ASSERT_EQ(made.has_value(), !c.sources.isEmpty()) << c.name;
        if (made) {
            EXPECT_EQ(describe(*made).sources, c.sources) << c.name;
        }
    }
}

TEST(ImageIntake, CanAccept)
{
    // Each row pairs the entries with the expected answer. Picture data, promises and HTML are
    // accepted by type alone, so bytes that do not decode, empty values and markup without any
    // image still give true. File lists and plain text are judged by content: notes.txt gives
    // false even with TIFF data beside it, and "bonjour" is refused where an address passes.
    const std::vector<std::pair<const char *, std::pair<Entries, bool>>> cases{
        {"picture files",
         {{{t("text/uri-list"), uriList({"file:///tmp/notes.txt", "file:///tmp/a.webp"})}}, true}},
        {"files without a picture",
         {{{t("text/uri-list"), uriList({"file:///tmp/notes.txt"})}, {t("image/tiff"), "II*"}}, false}},
        {"picture data, decided from its type alone", {{{t("image/webp"), "not even read"}}, true}},
        {"a direct save", {{{t("XdndDirectSave0"), QByteArray()}}, true}},
        {"Firefox's promise", {{{t("application/x-moz-file-promise-url"), QByteArray()}}, true}},
        {"a dragged link", {{{t("text/uri-list"), uriList({"https://exemple.fr/jouet"})}}, true}},
        {"an old browser's link", {{{t("_NETSCAPE_URL"), "https://exemple.fr/jouet"}}, true}},
        {"HTML", {{{t("text/html"), "<b>bonjour</b>"}}, true}},
        {"an address as text", {{{t("text/plain"), " https://exemple.fr/jouet\n"}}, true}},
        {"an address as UTF-8 text", {{{t("text/plain;charset=utf-8"), "https://exemple.fr/poupée"}}, true}},
        {"words as text", {{{t("text/plain"), "bonjour"}}, false}},
        {"something else", {{{t("application/x-inconnu"), "?"}}, false}},
        {"nothing", {{}, false}},
    };
    for (const auto &[name, c] : cases) {
        const auto data = pasteboard(c.first);
        EXPECT_EQ(ImageIntake::canAccept(data.get()), c.second) << name;
    }
    // A null pasteboard is a legal argument and is simply not accepted.
    EXPECT_FALSE(ImageIntake::canAccept(nullptr));
}

TEST(ImageIntake, WebURL)
{
    const std::vector<std::pair<const char *, std::optional<const char *>>> cases{
        {"https://exemple.fr/jouet?id=3", "https://exemple.fr/jouet?id=3"},
        {"\n\t http://exemple.fr \n", "http://exemple.fr"},
        {"Http://Exemple.fr/Jouet", "http://exemple.fr/Jouet"},
        {"https://exemple.fr/un jouet", std::nullopt},
        {"https://exemple.fr/a\nhttps://exemple.fr/b", std::nullopt},
        {"exemple.fr/jouet", std::nullopt},
        {"https:///sans-hote", std::nullopt},
        {"mailto:pere.noel@exemple.fr", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        const std::optional<QUrl> url = ImageIntake::webURL(QString::fromUtf8(text));
        ASSERT_EQ(url.has_value(), expected.has_value()) << text;
        if (url) {
            EXPECT_EQ(url->toString(), QString::fromUtf8(*expected)) << text;
        }
    }
}

TEST(ImageIntakeRequest, ThePasteboardIsAskedEachThingOnce)
{
    const QByteArray picture = pictureBytes(20, 10);
    const QByteArray link = utf16(t("https://shop.example/robot\nRobot qui danse"), true, false);
    // The rows offer overlapping types on purpose: the picture, title and link can each come from
    // several entries, which is where a second read of the same type would creep in.
    const std::vector<std::pair<const char *, Entries>> cases{
        {"a browser's picture",
         {{t("image/png"), picture},
          {t("text/html"), copiedImageHTML},
          {t("text/x-moz-url"), link},
          {t("text/uri-list"), uriList({"https://cdn.example/img/robot.jpg"})},
          {t("text/plain"), "https://cdn.example/img/robot.jpg"}}},
        {"a direct save",
         {{t("XdndDirectSave0"), QByteArray()},
          {t("application/octet-stream"), picture},
          {t("text/uri-list"), uriList({"https://cdn.example/jouets/ours.png"})},
          {t("_NETSCAPE_URL"), "https://cdn.example/jouets/ours.png\nOurs"}}},
        {"files", {{t("text/uri-list"), fileList(3)}, {t("text/x-moz-url"), link}}},
    };
    for (const auto &[name, entries] : cases) {
        // Each set of options takes a different way through request(), and the limit of one
        // question holds for all three.
        for (const ImageIntake::Options options :
             {ImageIntake::Options(), ImageIntake::Options(ImageIntake::Option::allowPromises),
              ImageIntake::Options(ImageIntake::Option::imagesOnly)}) {
            // Made anew for every run, so that the counts start from zero.
            CountingPasteboard data;
            for (const auto &[type, bytes] : entries)
                data.setData(type, bytes);
            (void)ImageIntake::request(&data, options);
            // Exactly one, so request() has to fetch the list of types once and keep it for every
            // later decision.
            EXPECT_EQ(data.typeLists, 1) << name;
            // Visits only the types that were read. Leaving a type unread is fine; reading it
            // twice is not.
            for (auto it = data.reads.cbegin(); it != data.reads.cend(); ++it)
                EXPECT_EQ(it.value(), 1) << name << ": " << it.key().toStdString();
        }
    }
}
