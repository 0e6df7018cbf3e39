/*
 * Checks what WebFetcher delivers for pictures, product pages, redirections, failures, limits and
 * early destruction, using a local HTTP server. A test registers routes on the fixture's server,
 * calls the fixture's fetch, which runs the event loop until the callback has come, and compares
 * the result with the expected bytes, title, price and page address. Request counts on the server
 * show which addresses were asked for and which were left alone. Routes must be registered before
 * the fetch that needs them. The last two tests call fetchImage themselves, because they destroy
 * an object while a request is still open.
 */
#include "Import/WebFetcher.h"

#include "LocalHttpServer.h"
#include "PageTestPrinters.h"
#include "Support/WorkerPool.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The workers pages are read on, as the application makes them.
QThreadPool &workers()
{
    // Made on first use and shared by all the tests, so a fetcher that is destroyed does not take
    // its threads with it.
    static const std::unique_ptr<QThreadPool> pool = WorkerPool::makeWorkers();
    return *pool;
}

using Response = LocalHttpServer::Response;

// Encodes a small one-colour image in memory. The colour lets two pictures differ in content as
// well as in format.
QByteArray pictureBytes(const char *format, QColor colour = Qt::red)
{
    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Builds a page with a title, a price and one meta tag per picture. The title holds an HTML
// entity, so a test that expects "Train électrique" also checks that entities are decoded.
QByteArray productPage(const QList<QByteArray> &pictures)
{
    QByteArray page = "<html><head><title>Train &eacute;lectrique</title>"
                      "<meta property=\"product:price:amount\" content=\"49.90\">";
    // Picture i goes under key i, so the list order is the order in which the tests expect
    // candidates to be tried. There are six keys, so a caller may pass at most six pictures.
    const char *keys[] = {"og:image:secure_url", "og:image",          "og:image:url",
                          "twitter:image",       "twitter:image:src", "image"};
    for (qsizetype i = 0; i < pictures.size(); ++i)
        page += QByteArray("<meta property=\"") + keys[i] + "\" content=\"" + pictures.at(i) + "\">";
    return page + "</head><body>Un train.</body></html>";
}

// Qt's warnings while it lives.
class WarningCapture {
public:
    // The message handler is global to the process, so the earlier one is kept and put back when
    // the object goes out of scope.
    WarningCapture() { previous = qInstallMessageHandler(keep); }
    ~WarningCapture() { qInstallMessageHandler(previous); }
    // Static because a Qt message handler is a plain function with no object to reach. The list
    // outlives the capture and is only appended to, so a test clears it first and may read it
    // afterwards.
    static inline QStringList seen;

private:
    static void keep(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Warnings and anything graver are kept. They are not passed on to the previous handler,
        // so they show up only in the list.
        if (type != QtDebugMsg && type != QtInfoMsg)
            seen.push_back(message);
    }
    QtMessageHandler previous = nullptr;
};

class WebFetcherTest : public ::testing::Test {
protected:
    // Runs one fetch to its end and returns what it delivered.
    std::optional<PageScraper::Fetched> fetch(const QUrl &url, const WebFetcher::Limits &limits = {})
    {
        // The fetcher lives for this one call, so no state passes from one fetch to the next
        // except what the server has recorded.
        WebFetcher fetcher(workers(), limits);
        bool delivered = false;
        std::optional<PageScraper::Fetched> result;
        fetcher.fetchImage(url, &fetcher, [&](std::optional<PageScraper::Fetched> fetched) {
            EXPECT_FALSE(delivered) << "delivered twice";
            delivered = true;
            result = std::move(fetched);
        });
        // Even an answer that needs no network, such as a data address, has to arrive through the
        // event loop and not from inside fetchImage.
        EXPECT_FALSE(delivered) << "delivered before returning to the event loop";
        // The ten seconds also serve the size tests: they set time limits of 60 seconds, so a
        // fetch that ended only by its own timeout would fail here first.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return delivered; }, 10000)) << "never delivered";
        return result;
    }

    QUrl at(const char *target) const { return server.url(QString::fromLatin1(target)); }

    // Each test gets a fresh fixture, so routes and request counts start empty.
    LocalHttpServer server;
    const QByteArray png = pictureBytes("PNG");
    const QByteArray jpeg = pictureBytes("JPEG", Qt::blue);
    // Worked out with the scraper's own formatter from the 49.90 that productPage writes, so the
    // tests do not depend on how a price is laid out.
    const QString price = *PageScraper::formatPrice(QStringLiteral("49.90"), std::nullopt);
};

TEST_F(WebFetcherTest, TakesAPictureByItsTypeOrItsSignature)
{
    ASSERT_TRUE(server.isListening());
    server.route("/typed.png", LocalHttpServer::ok("image/png", png));
    server.route("/generic", LocalHttpServer::ok("application/octet-stream", png));
    server.route("/untyped", LocalHttpServer::ok({}, jpeg));
    // The signature wins over the declared type: JPEG bytes announced as HTML are still delivered
    // as a picture.
    server.route("/mislabelled", LocalHttpServer::ok("text/html; charset=utf-8", jpeg));
    // Four bytes are no complete GIF, so passing shows that a declared picture type is enough, in
    // whatever letter case, and that the body is not decoded first.
    server.route("/tiny", LocalHttpServer::ok("IMAGE/GIF", "GIF8"));

    const std::pair<const char *, QByteArray> cases[] = {{"/typed.png", png},
                                                         {"/generic", png},
                                                         {"/untyped", jpeg},
                                                         {"/mislabelled", jpeg},
                                                         {"/tiny", "GIF8"}};
    for (const auto &[target, bytes] : cases) {
        SCOPED_TRACE(target);
        // A picture fetched directly carries only its bytes. The title, price and page address
        // stay empty, as they come from a product page.
        EXPECT_EQ(fetch(at(target)), (PageScraper::Fetched{bytes, {}, {}, {}}));
    }
}

TEST_F(WebFetcherTest, DecodesDataAddressesWithoutAnyRequest)
{
    const QUrl picture(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    EXPECT_EQ(fetch(picture), (PageScraper::Fetched{png, {}, {}, {}}));
    // A data address whose type is not a picture gives nothing.
    EXPECT_EQ(fetch(QUrl(QStringLiteral("data:text/plain;base64,SGVsbG8="))), std::nullopt);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(WebFetcherTest, FindsThePictureOfAProductPage)
{
    // With an empty content type, the page has to be recognised from its body.
    server.route("/train", LocalHttpServer::ok({}, productPage({"/pictures/train.png"})));
    server.route("/pictures/train.png", LocalHttpServer::ok("image/png", png));
    server.route("/xhtml",
                 LocalHttpServer::ok("application/xhtml+xml", productPage({"/pictures/train.png"})));

    for (const char *page : {"/train", "/xhtml"}) {
        SCOPED_TRACE(page);
        // The result joins two requests: the bytes come from the candidate picture, while the
        // title, the price and the address belong to the page.
        EXPECT_EQ(fetch(at(page)),
                  (PageScraper::Fetched{png, QStringLiteral("Train électrique"), price, at(page)}));
    }
}

TEST_F(WebFetcherTest, RefusesAnswersThatAreNeitherPictureNorPage)
{
    // The JSON names an image, but only pages are searched for candidates, so it must not be
    // followed.
    server.route("/json",
                 LocalHttpServer::ok("application/json", R"({"image": "http://127.0.0.1:1/a.png"})"));
    server.route("/video", LocalHttpServer::ok("video/mp4", QByteArray(64, '\0')));
    server.route("/empty", LocalHttpServer::ok("text/html", ""));
    for (const char *target : {"/json", "/video", "/empty"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(fetch(at(target)), std::nullopt);
    }
}

TEST_F(WebFetcherTest, TriesAtMostFourCandidatesInOrder)
{
    server.route("/first-is-error",
                 LocalHttpServer::ok("text/html", productPage({"/missing.png", "/good.png"})));
    server.route("/good.png", LocalHttpServer::ok("image/png", png));
    EXPECT_EQ(fetch(at("/first-is-error")),
              (PageScraper::Fetched{png, QStringLiteral("Train électrique"), price, at("/first-is-error")}));
    // The missing picture was really asked for, so the good one was reached as the second
    // candidate and not by skipping ahead.
    EXPECT_EQ(server.count("/missing.png"), 1);

    // The four candidates before /c5.png all fail: a page, a JSON answer and two targets without a
    // route. The fifth would succeed, so a result here would mean that the cap had been passed.
    server.route("/fifth",
                 LocalHttpServer::ok("text/html", productPage({"/c1", "/c2", "/c3", "/c4", "/c5.png"})));
    server.route("/c1", LocalHttpServer::ok("text/html", "<html>not a picture</html>"));
    server.route("/c2", LocalHttpServer::ok("application/json", "{}"));
    server.route("/c5.png", LocalHttpServer::ok("image/png", png));
    EXPECT_EQ(fetch(at("/fifth")), std::nullopt);
    for (const char *target : {"/c1", "/c2", "/c3", "/c4"})
        EXPECT_EQ(server.count(target), 1) << target;
    EXPECT_EQ(server.count("/c5.png"), 0);
}

TEST_F(WebFetcherTest, AcceptsAPictureCandidateServedWithAnErrorStatus)
{
    // The status alone does not disqualify a candidate: a shop may send a usable placeholder
    // picture along with a 404.
    Response missing = LocalHttpServer::ok("image/png", png);
    missing.status = 404;
    server.route("/page", LocalHttpServer::ok("text/html", productPage({"/placeholder.png"})));
    server.route("/placeholder.png", missing);
    EXPECT_EQ(fetch(at("/page")),
              (PageScraper::Fetched{png, QStringLiteral("Train électrique"), price, at("/page")}));
}

TEST_F(WebFetcherTest, AnErrorPageIsNoProduct)
{
    // The body is a complete product page with a picture that exists. Only the status makes it
    // refusable, and the zero count for /p.png shows that its candidates are not tried.
    Response gone = LocalHttpServer::ok("text/html", productPage({"/p.png"}));
    gone.status = 404;
    Response broken = gone;
    broken.status = 500;
    Response missingPicture = LocalHttpServer::ok("application/octet-stream", png);
    missingPicture.status = 410;
    server.route("/gone", gone);
    server.route("/broken", broken);
    server.route("/missing-picture", missingPicture);
    server.route("/p.png", LocalHttpServer::ok("image/png", png));

    WarningCapture::seen.clear();
    {
        WarningCapture capture;
        EXPECT_EQ(fetch(at("/gone")), std::nullopt);
        EXPECT_EQ(fetch(at("/broken")), std::nullopt);
        EXPECT_EQ(server.count("/p.png"), 0);
        // A picture is a picture whatever its status.
        EXPECT_EQ(fetch(at("/missing-picture")), (PageScraper::Fetched{png, {}, {}, {}}));
        // The replies given up on have had their time to end.
        TestSupport::waitUntil([] { return false; }, 200);
    }
    EXPECT_EQ(WarningCapture::seen, QStringList()) << "each reply ends once";
}

const std::pair<QByteArray, QByteArray> deflateHeader{"Content-Encoding", "deflate"};

// A body sent with "Content-Encoding: deflate" (a zlib stream).
Response deflated(const QByteArray &contentType, const QByteArray &plain)
{
    // qCompress puts a four-byte length before the zlib stream. HTTP's deflate coding expects the
    // stream alone, so those bytes are cut off.
    Response response = LocalHttpServer::ok(contentType, qCompress(plain, 9).mid(4));
    response.headers.append(deflateHeader);
    return response;
}

// The start of a zlib stream that holds the text in stored blocks.
QByteArray storedStream(const QByteArray &plain)
{
    // The two bytes are the zlib header. The size is given explicitly, so the byte array does not
    // depend on finding a terminator.
    QByteArray stream("\x78\x01", 2);
    // A stored block holds at most 65535 bytes, so longer text is split: 65536 bytes make two
    // blocks, the second with a length of 1.
    for (qsizetype at = 0; at < plain.size(); at += 0xffff) {
        const QByteArray part = plain.mid(at, 0xffff);
        const quint16 length = quint16(part.size());
        // The operator ~ widens its operand to int, so the result is cut back to 16 bits. A length
        // of 1 gives 0xFFFE.
        const quint16 complement = quint16(~length);
        // The block header is a zero byte, meaning stored and not final, then the length and its
        // complement, low byte first. For length 1 that is 00 01 00 FE FF. No block is marked
        // final, so the stream stays open for whatever the caller appends.
        for (const char byte : {char(0), char(length & 0xff), char(length >> 8), char(complement & 0xff),
                                char(complement >> 8)})
            stream += byte;
        stream += part;
    }
    return stream;
}

// Takes the response by value, so the caller's own copy keeps its status and can be reused for
// several routes.
Response withStatus(Response response, int status)
{
    response.status = status;
    return response;
}

TEST_F(WebFetcherTest, AnAnswerThatFailsToDecompressIsNothing)
{
    // A picture of zeros a thousand times its compressed size, far past Qt's ratio check.
    const Response bomb = deflated("image/png", png + QByteArray(qint64(16) << 20, '\0'));
    // This is a plain PNG merely labelled as compressed, so decompression fails at the start of
    // the body. The picture signature is visible in the raw bytes, and must not rescue the answer.
    Response corrupt = LocalHttpServer::ok("image/png", png + QByteArray(64, '\x5a'));
    corrupt.headers.append(deflateHeader);
    // A page whose stream breaks after its text, on a block type that does not exist.
    Response brokenPage =
        LocalHttpServer::ok("text/html", storedStream(productPage({"/p.png"}) + QByteArray(300000, ' ')) +
                                             QByteArray(64, '\xff'));
    brokenPage.headers.append(deflateHeader);
    server.route("/p.png", LocalHttpServer::ok("image/png", png));

    // The same bodies are repeated with error statuses, because an error status takes a picture by
    // its content and could let through a body that failed to decompress.
    const std::pair<const char *, Response> refused[] = {
        {"/bomb.png", bomb},
        {"/corrupt.png", corrupt},
        {"/broken-page", brokenPage},
        {"/bomb-missing.png", withStatus(bomb, 404)},
        {"/corrupt-missing.png", withStatus(corrupt, 404)},
        {"/corrupt-failing.png", withStatus(corrupt, 500)},
        {"/corrupt-unavailable.png", withStatus(corrupt, 451)},
    };
    for (const auto &[target, response] : refused) {
        SCOPED_TRACE(target);
        server.route(target, response);
        EXPECT_EQ(fetch(at(target)), std::nullopt);
    }
    // The broken page held its whole product data before the break. No request for its picture
    // means that the text decoded so far was thrown away and not searched.
    EXPECT_EQ(server.count("/p.png"), 0);

    // Compression itself is fine, with or without an error status.
    server.route("/good.png", deflated("image/png", png));
    server.route("/good-missing.png", withStatus(deflated("image/png", png), 404));
    EXPECT_EQ(fetch(at("/good.png")), (PageScraper::Fetched{png, {}, {}, {}}));
    EXPECT_EQ(fetch(at("/good-missing.png")), (PageScraper::Fetched{png, {}, {}, {}}));
}

TEST_F(WebFetcherTest, KeepsAPictureWhateverItsErrorStatus)
{
    // Covers client and server errors, including unusual codes such as 418 and 599, so that no
    // status gets a special path that loses the body.
    for (const int status : {400, 403, 404, 405, 409, 410, 418, 429, 451, 500, 501, 502, 503, 599}) {
        SCOPED_TRACE(status);
        const QByteArray target = "/status-" + QByteArray::number(status) + ".png";
        server.route(target, withStatus(LocalHttpServer::ok("image/png", png), status));
        EXPECT_EQ(fetch(at(target.constData())), (PageScraper::Fetched{png, {}, {}, {}}));
    }
}

TEST_F(WebFetcherTest, ResolvesCandidatesAgainstTheAddressReachedAfterRedirections)
{
    // The candidate "img/train.png" is relative. Resolved against the final address it gives
    // /boutique/jouets/img/train.png; against /short it would give /img/train.png, which has no
    // route. The address delivered is still the one first asked for.
    server.route("/short", LocalHttpServer::redirect(301, "/boutique/jouets/train.html"));
    server.route("/boutique/jouets/train.html",
                 LocalHttpServer::ok("text/html", productPage({"img/train.png"})));
    server.route("/boutique/jouets/img/train.png", LocalHttpServer::ok("image/png", png));
    EXPECT_EQ(fetch(at("/short")),
              (PageScraper::Fetched{png, QStringLiteral("Train électrique"), price, at("/short")}));
}

TEST_F(WebFetcherTest, FollowsAtMostTenRedirections)
{
    // Hop i leads to hop i+1, for i from 0 to 10. Starting at /hop1 takes exactly ten redirections
    // to reach /hop11, and starting at /hop0 takes eleven.
    for (int i = 0; i < 11; ++i)
        server.route("/hop" + QByteArray::number(i),
                     LocalHttpServer::redirect(302, "/hop" + QByteArray::number(i + 1)));
    server.route("/hop11", LocalHttpServer::ok("image/png", png));
    EXPECT_EQ(fetch(at("/hop1")), (PageScraper::Fetched{png, {}, {}, {}}));
    EXPECT_EQ(fetch(at("/hop0")), std::nullopt);
    // The single request is from the /hop1 run. The longer chain stopped before asking for the
    // picture.
    EXPECT_EQ(server.count("/hop11"), 1);
}

TEST_F(WebFetcherTest, FetchesOnlyWebAddresses)
{
    // The file exists and holds a valid picture, so a refusal can only come from its scheme and
    // not from a failed read.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString secret = folder.filePath(QStringLiteral("secret.png"));
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();
    // The encoded form can stand both in a page's attribute and in a redirection header, the two
    // ways by which a server could point at a local file.
    const QByteArray local = QUrl::fromLocalFile(secret).toEncoded();

    server.route("/local-candidate", LocalHttpServer::ok("text/html", productPage({local})));
    server.route("/qrc-candidate",
                 LocalHttpServer::ok("text/html", productPage({"qrc:/i18n/x.png", "ftp://127.0.0.1/a.png"})));
    server.route("/to-local", LocalHttpServer::redirect(302, local));
    server.route("/good.png", LocalHttpServer::ok("image/png", png));
    // A candidate with a refused scheme is passed over, and the next one is still tried.
    server.route("/local-then-web", LocalHttpServer::ok("text/html", productPage({local, "/good.png"})));

    EXPECT_EQ(fetch(QUrl::fromLocalFile(secret)), std::nullopt);
    EXPECT_EQ(fetch(at("/local-candidate")), std::nullopt);
    EXPECT_EQ(fetch(at("/qrc-candidate")), std::nullopt);
    EXPECT_EQ(fetch(at("/to-local")), std::nullopt);
    EXPECT_EQ(fetch(at("/local-then-web")),
              (PageScraper::Fetched{png, QStringLiteral("Train électrique"), price, at("/local-then-web")}));
}

TEST_F(WebFetcherTest, GivesUpWhenDataStopsComing)
{
    // The server sends the start of a page and then goes silent with the connection open. The text
    // already received must not be treated as a finished page.
    Response stalled = LocalHttpServer::ok("text/html", "<html><head>");
    stalled.stall = true;
    server.route("/stalled", stalled);
    WebFetcher::Limits limits;
    limits.inactivityMs = 200;
    EXPECT_EQ(fetch(at("/stalled"), limits), std::nullopt);
}

TEST_F(WebFetcherTest, GivesUpOnATransferThatNeverEnds)
{
    // The first 16 bytes include the whole PNG signature, so the answer looks like a picture from
    // the start and cannot be refused for its type.
    Response trickle = LocalHttpServer::ok("image/png", png.left(16));
    trickle.trickleMs = 20;
    server.route("/trickle.png", trickle);
    WebFetcher::Limits limits;
    // Data keeps arriving every 20 ms, so the silence between bytes stays short. The limit on the
    // whole transfer is what has to end it.
    limits.wholeTransferMs = 300;
    EXPECT_EQ(fetch(at("/trickle.png"), limits), std::nullopt);
}

TEST_F(WebFetcherTest, ThePicturesOfAPageShareOneTransferTime)
{
    // Each candidate trickles for ever; the first one uses up the time of them all.
    Response trickle = LocalHttpServer::ok("image/png", png.left(16));
    trickle.trickleMs = 20;
    const QList<QByteArray> candidates{"/s1.png", "/s2.png", "/s3.png", "/s4.png"};
    for (const QByteArray &candidate : candidates)
        server.route(candidate, trickle);
    server.route("/stalling", LocalHttpServer::ok("text/html", productPage(candidates)));
    WebFetcher::Limits limits;
    // Set far above the whole-transfer limit, so that only the shared 500 ms can end this fetch.
    limits.inactivityMs = 60000;
    limits.wholeTransferMs = 500;

    EXPECT_EQ(fetch(at("/stalling"), limits), std::nullopt);
    EXPECT_EQ(server.count("/s1.png"), 1);
    // Had each candidate its own 500 ms, the later ones would have been asked for too.
    for (const QByteArray &candidate : candidates.mid(1))
        EXPECT_EQ(server.count(candidate), 0) << candidate.constData();
}

TEST_F(WebFetcherTest, BoundsPictureSizes)
{
    WebFetcher::Limits limits;
    // The limit equals the size of the picture, so /exact.png below proves that a body of exactly
    // the limit is still accepted.
    limits.pictureBytes = png.size();
    limits.inactivityMs = 60000;
    limits.wholeTransferMs = 60000;

    // Refused from the headers alone: the server never sends the rest.
    Response declared = LocalHttpServer::ok("image/png", png);
    // 8 GiB does not fit in 32 bits, so the comparison with the limit has to be made in a wider
    // type.
    declared.headers.append({"Content-Length", QByteArray::number(qint64(8) << 30)});
    // The server's own length is switched off so that the false one above is the only one sent.
    declared.withLength = false;
    declared.stall = true;
    server.route("/declared.png", declared);
    Response signature = declared;
    // Relies on the content type being the first header of the response. With a generic type the
    // picture would have to be known by its signature, yet the declared size must still refuse it.
    signature.headers.first().second = "application/octet-stream";
    server.route("/declared-bytes", signature);
    // Refused by counting: the body never ends.
    Response endless = LocalHttpServer::ok("application/octet-stream", png);
    endless.endless = true;
    server.route("/endless", endless);
    server.route("/exact.png", LocalHttpServer::ok("image/png", png));

    EXPECT_EQ(fetch(at("/declared.png"), limits), std::nullopt);
    EXPECT_EQ(fetch(at("/declared-bytes"), limits), std::nullopt);
    EXPECT_EQ(fetch(at("/endless"), limits), std::nullopt);
    EXPECT_EQ(fetch(at("/exact.png"), limits), (PageScraper::Fetched{png, {}, {}, {}}));
}

TEST_F(WebFetcherTest, ReadsOnlyTheBeginningOfAPage)
{
    WebFetcher::Limits limits;
    limits.pageBytes = 4096;
    limits.inactivityMs = 60000;
    limits.wholeTransferMs = 60000;

    // The product data lies within the first 1000 bytes, well inside the 4096 that are read. The
    // page must be used once that much has come, without waiting for an end that never arrives.
    Response endless = LocalHttpServer::ok("text/html", productPage({"/early.png"}).leftJustified(1000, ' '));
    endless.endless = true;
    server.route("/endless-page", endless);
    server.route("/early.png", LocalHttpServer::ok("image/png", png));
    // The 4096 spaces fill the limit exactly, so none of the product data behind them is seen and
    // no picture is found.
    server.route("/late-page",
                 LocalHttpServer::ok("text/html", QByteArray(4096, ' ') + productPage({"/early.png"})));

    EXPECT_EQ(fetch(at("/endless-page"), limits),
              (PageScraper::Fetched{png, QStringLiteral("Train électrique"), price, at("/endless-page")}));
    EXPECT_EQ(fetch(at("/late-page"), limits), std::nullopt);
}

TEST_F(WebFetcherTest, SendsTheBrowserHeadersOnEveryRequest)
{
    server.route("/page", LocalHttpServer::ok("text/html", productPage({"/p.png"})));
    server.route("/p.png", LocalHttpServer::ok("image/png", png));
    ASSERT_TRUE(fetch(at("/page")));
    // One request for the page and one for its picture, so the loop checks both kinds.
    ASSERT_EQ(server.requests().size(), 2);
    for (const LocalHttpServer::Request &request : server.requests()) {
        SCOPED_TRACE(request.target.toStdString());
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("User-Agent"),
                  "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                  "Version/17.4 Safari/605.1.15");
        EXPECT_EQ(request.header("Accept-Language"), "fr-FR,fr;q=0.9,en;q=0.7");
        EXPECT_TRUE(request.body.isEmpty());
        // This is a closed list: a header outside it, such as a cookie or a referrer, fails the
        // test. Names are lowered first because HTTP header names ignore case.
        for (const auto &[name, value] : request.headers) {
            const QByteArray lower = name.toLower();
            EXPECT_TRUE(lower == "host" || lower == "user-agent" || lower == "accept-language" ||
                        lower == "accept-encoding" || lower == "connection")
                << "unexpected header " << name.toStdString() << ": " << value.toStdString();
        }
    }
}

TEST_F(WebFetcherTest, DecodesPagesInTheirDeclaredCharset)
{
    // The literal is split because a hexadecimal escape takes in every hex digit after it, and the
    // "e" would become part of \xE9. Byte 0x80 is the euro sign in windows-1252 only, so the page
    // declared as ISO-8859-1 has to be read as windows-1252.
    const QByteArray latin1 = "<title>Poup\xE9"
                              "e \x80 5</title><meta property=og:image content=/p.png>";
    server.route("/header", LocalHttpServer::ok("text/html; charset=ISO-8859-1", latin1));
    server.route("/meta", LocalHttpServer::ok("text/html", "<meta charset=\"windows-1252\">" + latin1));
    server.route("/p.png", LocalHttpServer::ok("image/png", png));
    for (const char *target : {"/header", "/meta"}) {
        SCOPED_TRACE(target);
        const std::optional<PageScraper::Fetched> fetched = fetch(at(target));
        ASSERT_TRUE(fetched);
        EXPECT_EQ(fetched->title, QStringLiteral("Poupée € 5"));
    }
}

TEST_F(WebFetcherTest, ChoosesThePageCharset)
{
    const QByteArray utf8 = "Poup\xC3\xA9"
                            "e";
    // Each row gives a name, the body, the Content-Type header and the expected text. The header
    // wins over a meta tag, and an unknown charset falls back to UTF-8. Each broken sequence
    // becomes one replacement character, so the cut-off pair F0 9F gives one and not two. A meta
    // tag claiming UTF-16 is read as UTF-8, since the tag could not have been found in real UTF-16
    // bytes.
    const std::tuple<const char *, QByteArray, QByteArray, QString> cases[] = {
        {"utf-8 by default", utf8, "text/html", QStringLiteral("Poupée")},
        {"header wins",
         "<meta charset=utf-8>Poup\xE9"
         "e",
         "text/html; charset=\"latin1\"", QStringLiteral("<meta charset=utf-8>Poupée")},
        {"http-equiv", "<meta http-equiv=Content-Type content='text/html; charset=iso-8859-1'>\xE9",
         "text/html",
         QStringLiteral("<meta http-equiv=Content-Type content='text/html; charset=iso-8859-1'>é")},
        {"unknown charset", utf8, "text/html; charset=x-unheard-of", QStringLiteral("Poupée")},
        {"bad bytes", "a\xE9z\xF0\x9F", "text/html", QStringLiteral("a\uFFFDz\uFFFD")},
        {"meta utf-16", "<meta charset=utf-16>\xC3\xA9", "text/html",
         QStringLiteral("<meta charset=utf-16>é")},
    };
    for (const auto &[name, body, contentType, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(WebFetcher::pageText(body, contentType), expected);
    }
}

TEST_F(WebFetcherTest, DeliversNothingOnceTheContextIsGone)
{
    Response stalled = LocalHttpServer::ok("image/png", png.left(20));
    stalled.stall = true;
    server.route("/slow.png", stalled);
    WebFetcher fetcher(workers());
    auto context = std::make_unique<QObject>();
    bool called = false;
    fetcher.fetchImage(at("/slow.png"), context.get(),
                       [&](std::optional<PageScraper::Fetched>) { called = true; });
    // Waits until the server has seen the request, so that the context is destroyed during a
    // transfer and not before it starts.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return server.count("/slow.png") == 1; }));
    context.reset();
    const QUrl picture(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    auto other = std::make_unique<QObject>();
    fetcher.fetchImage(picture, other.get(), [&](std::optional<PageScraper::Fetched>) { called = true; });
    // The second context dies before the event loop runs again, so a delivery that is already
    // queued has to be dropped as well.
    other.reset();
    QCoreApplication::processEvents();
    // Objects released with deleteLater may still be waiting after processEvents, so their
    // deletion is forced here. Otherwise finished jobs could be counted as left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(called);
    EXPECT_TRUE(fetcher.findChildren<QObject *>().size() <= 1) << "jobs left behind";
}

TEST_F(WebFetcherTest, DroppingTheFetcherStopsItsFetches)
{
    Response stalled = LocalHttpServer::ok("text/html", "<html>");
    stalled.stall = true;
    server.route("/slow", stalled);
    // Here the context outlives the fetcher, so the destruction of the fetcher alone has to
    // prevent the callback.
    QObject context;
    bool called = false;
    {
        WebFetcher fetcher(workers());
        fetcher.fetchImage(at("/slow"), &context,
                           [&](std::optional<PageScraper::Fetched>) { called = true; });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return server.count("/slow") == 1; }));
    }
    // Gives anything still queued by the destroyed fetcher its chance to run before the flag is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

} // namespace
