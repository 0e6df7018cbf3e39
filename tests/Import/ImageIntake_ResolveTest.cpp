/*
 * Runs ImageIntake::resolve to its end on hand-made requests and checks which source gives the
 * picture, which hints come with it and what was fetched on the way. A request's sources may be
 * pictures, promised files or addresses, and they are tried in order until one decodes. Most tests
 * go through the resolve helper, which turns the event loop until the callback has run and checks
 * that it ran once. Fetches are answered from a table or by the real WebFetcher, and promised
 * files by a receiver that waits on a semaphore, so a test decides when a sender answers.
 */
#include "Import/ImageIntake.h"
#include "Import/WebFetcher.h"
#include "IntakeTestSupport.h"
#include "LocalHttpServer.h"
#include "Platform/MozPromiseReceiver.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <gtest/gtest.h>

using namespace IntakeTest;
using ImageIntake::Hints;
using ImageIntake::Request;
using ImageIntake::Result;
using PageScraper::Fetched;

namespace {

// Addresses are read as Latin-1, so keep them plain ASCII; titles and prices go through UTF-8 in
// fetched instead.
QUrl web(const char *address)
{
    return QUrl(QString::fromLatin1(address));
}

// Answers fetches from a table, after a turn of the event loop, and records the order asked.
struct FakeFetcher {
    // An address missing from the table is answered like one mapped to nullopt: the fetch gives
    // nothing.
    std::map<QUrl, std::optional<Fetched>> answers;
    QList<QUrl> asked;

    // The returned function holds a pointer to this object, so the FakeFetcher must outlive each
    // resolve it is handed to.
    ImageIntake::Fetch fetch()
    {
        return [this](const QUrl &url, QObject *context, PageScraper::FetchDone done) {
            // Recorded when asked, not when answered, so a fetch whose answer is later dropped
            // still counts.
            asked.append(url);
            const auto found = answers.find(url);
            std::optional<Fetched> answer = found == answers.end() ? std::nullopt : found->second;
            // Queued on the context, so done cannot run inside the fetch call, and Qt drops the
            // call if the context is destroyed first. The answer is captured by copy, so it does
            // not depend on the table afterwards.
            QMetaObject::invokeMethod(
                context, [done, answer] { done(answer); }, Qt::QueuedConnection);
        };
    }
};

// A drag source answered by the test, from the promise's worker.
struct ScriptedReceiver final : PromiseReceiver {
    // Starts at zero, so receive blocks its thread until the test releases it. A release made
    // before the promise starts is kept, and receive then goes straight through.
    QSemaphore go;
    std::optional<QByteArray> bytes; // none: the sender fails
    QString name = QStringLiteral("image.png");
    void receive(const QString &folder, const std::function<void(std::optional<QString>)> &done) override
    {
        go.acquire();
        if (!bytes) {
            done(std::nullopt);
            return;
        }
        // The file goes into the folder the promise handed over, which is what lets a test check
        // later that the folder has been removed.
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size()) {
            done(std::nullopt);
            return;
        }
        // Closed before done gets the path, so that whoever opens the file finds all the bytes
        // written and not still buffered.
        file.close();
        done(path);
    }
};

// An empty result means either that nothing has come yet or that every source failed; delivered
// tells the two apart.
struct ResolveRun {
    bool delivered = false;
    int deliveries = 0;
    std::optional<Result> result;
};

// Resolves to the end and returns what was delivered.
ResolveRun resolve(const Request &request, const ImageIntake::Fetch &fetch, int timeoutMs = 5000)
{
    ResolveRun run;
    // Declared after run, so it is destroyed first on the way out, before the variables of this
    // function that the callback refers to.
    QObject context;
    ImageIntake::resolve(
        request, &context,
        [&run](std::optional<Result> result) {
            ++run.deliveries;
            run.delivered = true;
            run.result = std::move(result);
        },
        fetch, workers());
    // Holds even where nothing has to be fetched, as with a pasted picture or an empty request:
    // callers may count on the callback not running inside the call.
    EXPECT_FALSE(run.delivered) << "delivered before returning to the event loop";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return run.delivered; }, timeoutMs));
    QCoreApplication::processEvents(); // a second delivery would be queued by now
    // Also fails with 0 when the wait above ran out of time.
    EXPECT_EQ(run.deliveries, 1);
    return run;
}

// The real fetcher's fetch, as the application hands it down.
ImageIntake::Fetch realFetch(WebFetcher &fetcher)
{
    return [&fetcher](const QUrl &url, QObject *context, PageScraper::FetchDone done) {
        fetcher.fetchImage(url, context, std::move(done));
    };
}

// Null for title, price or page leaves that field as a fresh Fetched has it, which stands for a
// page that did not tell it.
Fetched fetched(const QByteArray &data, const char *title, const char *price, const char *page)
{
    Fetched f;
    f.data = data;
    if (title)
        f.title = QString::fromUtf8(title);
    if (price)
        f.price = QString::fromUtf8(price);
    if (page)
        f.pageURL = web(page);
    return f;
}

} // namespace

TEST(ImageIntakeResolve, SourcesAreTriedInOrderAndOnlyTheWinnerTeachesHints)
{
    // Each source before the winner fails in its own way: the promise's sender gives up, the first
    // address has no answer, and the second answers with bytes that are no picture. The fourth
    // source decodes to 30 × 20 and wins, so the title and price of the second must not show up in
    // the hints.
    FakeFetcher fetcher;
    fetcher.answers[web("https://a.example/rien")] = std::nullopt;
    fetcher.answers[web("https://b.example/page")] =
        fetched("<html>not a picture</html>", "Titre perdu", "1,00 €", "https://b.example/page");
    fetcher.answers[web("https://c.example/robot")] =
        fetched(pictureBytes(30, 20, "JPEG"), "Robot danseur", "49,90 €", "https://c.example/robot");
    fetcher.answers[web("https://d.example/jamais")] =
        fetched(pictureBytes(5, 5), "Jamais", nullptr, nullptr);

    auto failing = std::make_shared<ScriptedReceiver>();
    // Released before the start, so the sender fails at once instead of holding a worker; bytes is
    // left unset, which makes it a failure.
    failing->go.release();
    Request request;
    request.sources = {PromisedFile::start(failing), web("https://a.example/rien"),
                       web("https://b.example/page"), web("https://c.example/robot"),
                       web("https://d.example/jamais")};
    // A link already in the request is kept: the winner's page address does not replace it, while
    // the missing title and price are filled from the winner.
    request.hints.link = web("https://shop.example/lien-du-presse-papiers");

    const ResolveRun run = resolve(request, fetcher.fetch());
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(run.result->image.size(), QSize(30, 20));
    EXPECT_EQ(run.result->hints,
              (Hints{QStringLiteral("Robot danseur"), web("https://shop.example/lien-du-presse-papiers"),
                     QStringLiteral("49,90 €")}));
    // The fourth address is absent although it would decode: asking stops at the first picture.
    EXPECT_EQ(fetcher.asked, (QList<QUrl>{web("https://a.example/rien"), web("https://b.example/page"),
                                          web("https://c.example/robot")}));
}

TEST(ImageIntakeResolve, ThePastedPictureWinsWithoutFetching)
{
    FakeFetcher fetcher;
    QImage pasted(9, 7, QImage::Format_ARGB32_Premultiplied);
    pasted.fill(Qt::blue);
    Request request;
    request.sources = {pasted, web("https://a.example/robot.png")};
    request.hints.title = QStringLiteral("Robot");
    const ResolveRun run = resolve(request, fetcher.fetch());
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(run.result->image, pasted);
    // With no page fetched there is nothing to add, so the hints come back as they were given.
    EXPECT_EQ(run.result->hints, request.hints);
    EXPECT_TRUE(fetcher.asked.isEmpty());
}

TEST(ImageIntakeResolve, EverySourceFailing)
{
    FakeFetcher fetcher;
    // Bytes that arrive but do not decode count as a failure, and the title that came with them
    // does not make a result.
    fetcher.answers[web("https://a.example/texte")] = fetched("du texte", "Un titre", nullptr, nullptr);
    auto failing = std::make_shared<ScriptedReceiver>();
    failing->go.release();
    Request request;
    request.sources = {PromisedFile::start(failing), web("https://a.example/texte"),
                       web("https://b.example/rien")};
    EXPECT_FALSE(resolve(request, fetcher.fetch()).result.has_value());
    // One ask for each address; the promise is settled by its receiver and does not go through
    // fetch.
    EXPECT_EQ(fetcher.asked.size(), 2);

    // A request with no source still calls back, once and with nothing, rather than leaving the
    // caller waiting.
    EXPECT_FALSE(resolve(Request{}, fetcher.fetch()).result.has_value());
}

TEST(ImageIntakeResolve, APromisedFileNamesTheGiftAndItsFolderGoesOnceDecoded)
{
    struct Case {
        const char *fileName;
        std::optional<QString> requestTitle;
        std::optional<QString> title;
    };
    // The file name gives a title when the request has none: the extension goes and underscores
    // become spaces. A title in the request wins over it, and a camera-style name such as IMG_2024
    // gives no title at all.
    const std::vector<Case> cases{
        {"ours_en_peluche.png", std::nullopt, QStringLiteral("ours en peluche")},
        {"ours_en_peluche.png", QStringLiteral("Nounours"), QStringLiteral("Nounours")},
        {"IMG_2024.png", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        auto receiver = std::make_shared<ScriptedReceiver>();
        receiver->bytes = pictureBytes(16, 12);
        receiver->name = QString::fromLatin1(c.fileName);
        auto promised = PromisedFile::start(receiver);
        ASSERT_FALSE(promised->folder().isEmpty());
        // The bytes and the name are set before this release, because receive reads them on
        // another thread as soon as it gets past the semaphore.
        receiver->go.release();

        Request request;
        request.sources = {promised};
        request.hints.title = c.requestTitle;
        FakeFetcher fetcher;
        const ResolveRun run = resolve(request, fetcher.fetch());
        ASSERT_TRUE(run.result.has_value()) << c.fileName;
        EXPECT_EQ(run.result->image.size(), QSize(16, 12));
        EXPECT_EQ(run.result->hints.title, c.title) << c.fileName;
        // The promise is still held here by promised and by the request, so the folder has gone
        // because the file was resolved, not because the last owner let go.
        EXPECT_FALSE(QFileInfo::exists(promised->folder())) << c.fileName;
    }
}

TEST(ImageIntakeResolve, APromiseThatNeverComesGivesWayToTheAddresses)
{
    auto silent = std::make_shared<ScriptedReceiver>(); // never answers within the limit
    Request request;
    // The limit of 30 ms is far below the 5000 ms the helper waits, so the promise gives up first
    // and the address gets its turn.
    request.sources = {PromisedFile::start(silent, 30), web("https://a.example/robot")};
    FakeFetcher fetcher;
    fetcher.answers[web("https://a.example/robot")] =
        fetched(pictureBytes(10, 10), nullptr, nullptr, nullptr);
    const ResolveRun run = resolve(request, fetcher.fetch());
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(fetcher.asked, QList<QUrl>{web("https://a.example/robot")});
    // The receiver is still blocked in acquire; without this release its thread would never come
    // back.
    silent->go.release();
}

TEST(ImageIntakeResolve, SourcesFromPagesPassTheFetchersSchemeGate)
{
    // The real fetcher: addresses of other schemes are never fetched; data addresses are read locally.
    const QByteArray picture = pictureBytes(4, 3);
    const QString data = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(picture.toBase64());
    const auto pasted =
        pasteboard({{QStringLiteral("text/html"),
                     "<img src=\"file:///etc/passwd\"><img src=\"ftp://a.example/b.png\"><img src=\"" +
                         data.toLatin1() + "\">"}});
    const auto made = ImageIntake::request(pasted.get(), {});
    ASSERT_TRUE(made.has_value());
    // The request keeps all three addresses, the file and ftp ones included. They are turned down
    // at fetch time, and the data address in third place then gives the 4 × 3 picture.
    ASSERT_EQ(made->sources.size(), 3u);
    WebFetcher fetcher(workers());
    const ResolveRun run = resolve(*made, realFetch(fetcher));
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(run.result->image.size(), QSize(4, 3));
}

TEST(ImageIntakeResolve, NothingArrivesOnceTheContextIsGone)
{
    FakeFetcher fetcher;
    fetcher.answers[web("https://a.example/robot")] =
        fetched(pictureBytes(10, 10), nullptr, nullptr, nullptr);
    Request request;
    request.sources = {web("https://a.example/robot")};
    // Declared outside the block, so a stray delivery would write to a living variable and be seen
    // by the check.
    bool delivered = false;
    {
        // Destroyed at the end of this block, before the event loop has turned, while the fetch's
        // answer is still queued on it.
        QObject context;
        ImageIntake::resolve(
            request, &context, [&](std::optional<Result>) { delivered = true; }, fetcher.fetch(), workers());
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

// Firefox's promise, downloaded from a local server with the real fetcher.
TEST(ImageIntakeResolve, FirefoxPromiseIsDownloadedIntoItsOwnFolder)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    const QByteArray picture = pictureBytes(24, 18, "JPEG");
    server.route("/jouets/train.jpg", LocalHttpServer::ok("image/jpeg", picture));
    server.route("/jouets/absent.jpg", LocalHttpServer::Response{404, {}, "absent", true, false, false, 0});

    // The promise and the plain link point to different files, so the server's counts tell which
    // one was used. The addresses are UTF-16, little-endian and without a byte order mark.
    const auto dropped = pasteboard(
        {{QStringLiteral("application/x-moz-file-promise-url"),
          utf16(server.url(QStringLiteral("/jouets/train.jpg")).toString(), true, false)},
         {QStringLiteral("application/x-moz-file-promise-dest-filename"), "petit_train_rouge.jpg"},
         {QStringLiteral("text/x-moz-url"),
          utf16(server.url(QStringLiteral("/jouets/absent.jpg")).toString() + QStringLiteral("\nTrain"), true,
                false)}});
    WebFetcher fetcher(workers());
    const auto made =
        ImageIntake::request(dropped.get(), ImageIntake::Option::allowPromises, realFetch(fetcher));
    ASSERT_TRUE(made.has_value());
    ASSERT_EQ(describe(*made).sources.size(), 2);
    // Kept so that its folder can be checked after resolving; std::get throws if the promise is
    // not the first source.
    const auto promised = std::get<std::shared_ptr<PromisedFile>>(made->sources.front());

    const ResolveRun run = resolve(*made, realFetch(fetcher), 10000);
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(run.result->image.size(), QSize(24, 18));
    EXPECT_EQ(run.result->hints.title, QStringLiteral("Train")); // the link name was there first
    EXPECT_EQ(server.count("/jouets/train.jpg"), 1);
    // The link would have failed with 404; no request for it shows that the promise came first and
    // was enough.
    EXPECT_EQ(server.count("/jouets/absent.jpg"), 0);
    EXPECT_FALSE(QFileInfo::exists(promised->folder()));

    // A failed download settles the promise with nothing, long before the time limit.
    const MozPromiseReceiver::Fetch download = [&fetcher](const QUrl &url, auto done) {
        fetcher.fetchImage(url, nullptr, [done](std::optional<Fetched> f) {
            done(f ? std::optional(f->data) : std::nullopt);
        });
    };
    auto missing = PromisedFile::start(std::make_shared<MozPromiseReceiver>(
        server.url(QStringLiteral("/jouets/absent.jpg")), QStringLiteral("x.jpg"), download));
    // The outer optional tells whether the promise has settled, the inner one whether it gave a
    // file. A settled failure is therefore a value holding nothing, which a single optional could
    // not tell from still waiting.
    std::optional<std::optional<QString>> outcome;
    QObject context;
    missing->value(&context, [&](const std::optional<QString> &file) { outcome = file; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outcome.has_value(); }, 10000));
    EXPECT_EQ(*outcome, std::nullopt);
}
