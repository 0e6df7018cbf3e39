/*
 * Finds the picture behind an address: the address itself may be the picture, or a page whose
 * listed pictures are then tried in turn. A fetchImage call makes one FetchJob, which holds at
 * most one network reply at a time and judges from its headers and first bytes whether a picture
 * or a page is coming. A page goes to the worker pool for parsing, and its result comes back to
 * the job, which requests the candidates one after another. The job ends in finish, which queues
 * the result, or in abandon, which delivers nothing; both set m_finished, so callbacks that arrive
 * later return early.
 */
#include "Import/WebFetcher.h"

#include "Import/WebAddress.h"
#include "Support/FutureHandOff.h"

#include <QCoreApplication>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <unicode/ustring.h>

const QByteArray WebFetcher::userAgent = QByteArrayLiteral(
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.4 Safari/605.1.15");
const QByteArray WebFetcher::acceptLanguage = QByteArrayLiteral("fr-FR,fr;q=0.9,en;q=0.7");

namespace {

using PageScraper::Fetched;
using PageScraper::PageInfo;

constexpr int maximumRedirects = 10;
// What Qt may hold for a reply before we read it.
constexpr qint64 replyBufferBytes = 1024 * 1024;
// Counts the entries looked at, not the downloads: a data address that fails to decode or an
// address that is not a web one uses up a try too.
constexpr qsizetype candidatesTried = 4;

bool isData(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0;
}

// "Text/HTML; charset=utf-8" gives "text/html"; a missing header gives an empty result, which
// decide accepts as a possible page.
QByteArray mimeType(const QByteArray &contentType)
{
    const qsizetype semicolon = contentType.indexOf(';');
    return (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}

// The error Qt reports for an answer that arrived whole with that 4xx or 5xx status.
QNetworkReply::NetworkError statusError(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        // 502 and 504 become UnknownServerError, while 402 and 429 become UnknownContentError, the
        // code readBody has to treat with more care.
        return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// One UTF-16 unit per input byte is always room enough: sequences of one to three bytes give one
// unit, those of four give two, and an ill-formed one gives a single U+FFFD.
QString utf8WithReplacement(const QByteArray &bytes)
{
    // Each maximal ill-formed subsequence becomes one U+FFFD.
    QString text(bytes.size(), Qt::Uninitialized);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar *>(text.data()), int32_t(text.size()), &length,
                         bytes.constData(), int32_t(bytes.size()), 0xFFFD, nullptr, &status);
    // Pure ASCII fills the buffer exactly, leaving no room for a terminator. ICU reports that as a
    // warning, which U_FAILURE does not count, so the text is kept.
    if (U_FAILURE(status))
        return QString::fromUtf8(bytes);
    text.resize(length);
    return text;
}

QByteArray charsetParameter(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    // Starts at 1 because part 0 is the media type. From text/html; Charset="ISO-8859-1" this
    // returns ISO-8859-1, its case kept for the caller to lower.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).trimmed();
        if (part.toLower().startsWith("charset="))
            return part.mid(8).trimmed().replace('"', QByteArray()).replace('\'', QByteArray());
    }
    return {};
}

QByteArray charsetInMeta(const QByteArray &head)
{
    // Matches both <meta charset="utf-8"> and the older form with charset= inside a content
    // attribute, since anything but > may stand before the word.
    static const QRegularExpression declared(
        QStringLiteral(R"re(<meta[^>]*?charset\s*=\s*["']?\s*([-a-zA-Z0-9_.:]+))re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Latin-1 turns each byte into one character and cannot fail, so the markup can be searched
    // before its real charset is known.
    const QRegularExpressionMatch match = declared.match(QString::fromLatin1(head));
    if (!match.hasMatch())
        return {};
    const QByteArray label = match.captured(1).toLatin1().toLower();
    // A page that calls itself UTF-16 in its own ASCII bytes is not.
    return label.startsWith("utf-16") ? QByteArray("utf-8") : label;
}

class FetchJob final : public QObject {
public:
    FetchJob(QNetworkAccessManager *manager, QThreadPool &workers, const WebFetcher::Limits &limits, const QUrl &url,
             QObject *context, PageScraper::FetchDone done, QObject *parent)
        : QObject(parent), m_manager(manager), m_workers(workers), m_limits(limits), m_url(url), m_context(context),
          m_guarded(context != nullptr), m_done(std::move(done))
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, &FetchJob::requestFailed);
        // Calls finish, not requestFailed, which would go on to the next candidate although the
        // time they share is used up.
        m_candidatesDeadline.setSingleShot(true);
        connect(&m_candidatesDeadline, &QTimer::timeout, this, [this] { finish(std::nullopt); });
    }

    // The reply belongs to the manager, so deleting the job alone would leave the download
    // running. If the manager was deleted first, m_reply is already null.
    ~FetchJob() override { dropReply(); }

    void start()
    {
        if (m_guarded)
            connect(m_context, &QObject::destroyed, this, &FetchJob::abandon);
        // Needs no network, but still goes through finish, so done runs only after fetchImage has
        // returned, as it does for a download.
        if (isData(m_url)) {
            if (const std::optional<QByteArray> bytes = WebAddress::decodeDataURL(m_url))
                finish(Fetched{*bytes, {}, {}, {}});
            else
                finish(std::nullopt);
            return;
        }
        if (!WebAddress::isWeb(m_url)) {
            finish(std::nullopt);
            return;
        }
        request(m_url, Role::Page);
    }

private:
    enum class Role { Page, Candidate };
    enum class Mode { Undecided, Picture, Page };

    void request(const QUrl &url, Role role)
    {
        m_role = role;
        // A candidate that failed leaves its mode and bytes behind; without this reset they would
        // be taken for the start of the next reply.
        m_mode = Mode::Undecided;
        m_body.clear();

        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", WebFetcher::userAgent);
        request.setRawHeader("Accept-Language", WebFetcher::acceptLanguage);
        // Limits silence only: a server that keeps sending slowly never trips it, which is why
        // m_deadline and m_candidatesDeadline limit the total time.
        request.setTransferTimeout(m_limits.inactivityMs);
        request.setMaximumRedirectsAllowed(maximumRedirects);
        // Follows redirects from http to https but not from https down to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        m_reply = m_manager->get(request);
        m_reply->setReadBufferSize(replyBufferBytes);
        connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl &target) {
            if (!WebAddress::isWeb(target))
                requestFailed();
        });
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &FetchJob::checkHeaders);
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { receive(false); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { receive(true); });
        // The candidates share the one time started when the page arrived.
        if (role == Role::Page)
            m_deadline.start(m_limits.wholeTransferMs);
    }

    // Gives -1 when the length is missing or unreadable. That is never above the limit, so such a
    // picture is let through here and measured in receive as it arrives.
    qint64 declaredLength() const
    {
        bool ok = false;
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        return ok ? length : -1;
    }

    // Turns down an oversized picture before its body is downloaded: at the default limit of
    // 33554432 bytes, an image declaring 40000000 is dropped on its headers.
    void checkHeaders()
    {
        if (m_reply && mimeType(m_reply->rawHeader("Content-Type")).startsWith("image/") &&
            declaredLength() > m_limits.pictureBytes)
            requestFailed();
    }

    // Appends what has arrived; false when the transfer failed. An error stands for the status
    // only when it is the very one Qt gives that status, at the end: a body that fails to
    // decompress ends with UnknownContentError, or with an error that appears while it is read.
    bool readBody(bool ended)
    {
        const QNetworkReply::NetworkError before = m_reply->error();
        if (m_reply->isOpen()) // not once Qt has aborted it
            m_body += m_reply->readAll();
        const QNetworkReply::NetworkError error = m_reply->error();
        if (error == QNetworkReply::NoError)
            return true;
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A 404 whose body arrived whole gets past this test, so decide can still accept a picture
        // sent with it; a connection lost under status 200 does not.
        if (!ended || error != before || status < 400 || error != statusError(status))
            return false;
        // A status of its own error tells; the generic one is also what a failed decompression gives.
        const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed().toLower();
        // A gzip body with status 404 is accepted because its error is specific; one with status
        // 429 is refused, as its generic error could equally mean broken compression.
        return error != QNetworkReply::UnknownContentError || encoding.isEmpty() || encoding == "identity";
    }

    void receive(bool ended)
    {
        if (!m_reply)
            return;
        if (!readBody(ended)) {
            requestFailed();
            return;
        }
        // Waits for 12 bytes, or for the end so that a shorter body is judged too. When decide
        // returns false the reply is already dropped, and nothing below may touch it.
        if (m_mode == Mode::Undecided && (ended || m_body.size() >= 12) && !decide())
            return;
        if (m_mode == Mode::Picture) {
            if (m_body.size() > m_limits.pictureBytes)
                requestFailed();
            else if (ended)
                pictureReceived();
        } else if (m_mode == Mode::Page && (ended || m_body.size() >= m_limits.pageBytes)) {
            // A long page is cut, not refused: once pageBytes have arrived, the rest of the
            // download is dropped and the beginning is parsed.
            pageReceived();
        }
    }

    // Picture, page or neither, from the type and the first bytes; false when given up.
    bool decide()
    {
        const QByteArray mime = mimeType(m_reply->rawHeader("Content-Type"));
        // Comes before the tests of role and status, so a picture is accepted even when labelled
        // text/html or sent with an error status.
        if (mime.startsWith("image/") || PageScraper::isImageData(m_body)) {
            if (declaredLength() > m_limits.pictureBytes) {
                requestFailed();
                return false;
            }
            m_mode = Mode::Picture;
            return true;
        }
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool readable =
            mime.isEmpty() || mime.contains("html") || mime.contains("text") || mime.contains("xml");
        // A candidate that turns out to be a page is refused, so one page never leads to another.
        // Type application/xhtml+xml counts as readable, application/json does not.
        if (m_role == Role::Candidate || status >= 400 || !readable) {
            requestFailed();
            return false;
        }
        m_mode = Mode::Page;
        return true;
    }

    void pictureReceived()
    {
        const QByteArray data = m_body;
        dropReply();
        if (m_role == Role::Page)
            finish(Fetched{data, {}, {}, {}});
        else
            finish(Fetched{data, m_page.title, m_page.price, m_url});
    }

    void pageReceived()
    {
        // The last read may overshoot: 890000 bytes plus 20000 more are cut back to 900000. The
        // header and final address below must also be read before dropReply clears m_reply.
        const QByteArray body = m_body.left(m_limits.pageBytes);
        const QByteArray contentType = m_reply->rawHeader("Content-Type");
        const QUrl base = m_reply->url().isEmpty() ? m_url : m_reply->url();
        dropReply();
        m_body.clear();
        // Started before parsing, so the time spent on the worker counts against the candidates'
        // share.
        m_candidatesDeadline.start(m_limits.wholeTransferMs);

        // The worker gets copies and calls static functions, nothing of the job, because the job
        // may be deleted while the page is being parsed.
        FutureHandOff::whenFinished(QtConcurrent::run(&m_workers, [body, contentType, base] {
                                        return PageScraper::parsePage(WebFetcher::pageText(body, contentType),
                                                                      base);
                                    }),
                                    this, [this](const PageInfo &page) {
                                        m_page = page;
                                        tryNextCandidate();
                                    });
    }

    void tryNextCandidate()
    {
        if (m_finished)
            return;
        const qsizetype count = std::min(candidatesTried, m_page.images.size());
        // m_next moves on before the request, so a failure resumes at the following entry. With
        // six images, indexes 0 to 3 are tried and the last two never are.
        while (m_next < count) {
            const QUrl candidate = m_page.images.at(m_next++);
            if (isData(candidate)) {
                if (const std::optional<QByteArray> bytes = WebAddress::decodeDataURL(candidate)) {
                    finish(Fetched{*bytes, m_page.title, m_page.price, m_url});
                    return;
                }
            } else if (WebAddress::isWeb(candidate)) {
                request(candidate, Role::Candidate);
                return;
            }
        }
        finish(std::nullopt);
    }

    void requestFailed()
    {
        if (m_finished)
            return;
        dropReply();
        if (m_role == Role::Page)
            finish(std::nullopt);
        else
            tryNextCandidate();
    }

    void dropReply()
    {
        // Stops the page's timer only; m_candidatesDeadline keeps running from one candidate to
        // the next.
        m_deadline.stop();
        if (!m_reply)
            return;
        QNetworkReply *reply = m_reply.data();
        // Cleared and disconnected before abort, which emits finished at once and would otherwise
        // re-enter receive.
        m_reply.clear();
        disconnect(reply, nullptr, this, nullptr);
        // Qt ends a reply with an error status by itself, from a queued call: aborting it first
        // would end it twice. Deleting it stops whatever it still downloads.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->isRunning() && reply->error() == QNetworkReply::NoError && status < 400)
            reply->abort();
        // Deferred because this often runs inside one of the reply's own signals.
        reply->deleteLater();
    }

    void finish(std::optional<Fetched> result)
    {
        if (m_finished)
            return;
        m_finished = true;
        dropReply();
        // Delivered from the event loop, never from inside a reply's signal.
        QObject *receiver = m_guarded ? m_context.data() : parent();
        // A context already destroyed leaves this null and done never runs. If it dies after the
        // call is queued, Qt discards the call with it.
        if (receiver) {
            QMetaObject::invokeMethod(
                receiver, [done = m_done, result = std::move(result)] { done(result); },
                Qt::QueuedConnection);
        }
        deleteLater();
    }

    void abandon()
    {
        m_finished = true;
        dropReply();
        deleteLater();
    }

    QNetworkAccessManager *m_manager;
    QThreadPool &m_workers;
    WebFetcher::Limits m_limits;
    QUrl m_url;
    QPointer<QObject> m_context;
    // Tells a context that was never given from one that has been destroyed, since m_context is
    // null in both cases.
    bool m_guarded;
    PageScraper::FetchDone m_done;

    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline; // the page's, or a picture's named directly
    QTimer m_candidatesDeadline;
    Role m_role = Role::Page;
    Mode m_mode = Mode::Undecided;
    QByteArray m_body;
    PageInfo m_page;
    qsizetype m_next = 0;
    bool m_finished = false;
};

} // namespace

WebFetcher::WebFetcher(QThreadPool &workers, QObject *parent) : WebFetcher(workers, Limits(), parent) {}

WebFetcher::WebFetcher(QThreadPool &workers, const Limits &limits, QObject *parent)
    : QObject(parent), m_workers(workers), m_limits(limits), m_manager(new QNetworkAccessManager(this))
{}

WebFetcher::~WebFetcher() = default;

// The job is a child of this object and deletes itself when done; destroying the fetcher also ends
// jobs still under way, whose done is then not called.
void WebFetcher::fetchImage(const QUrl &url, QObject *context, PageScraper::FetchDone done)
{
    (new FetchJob(m_manager, m_workers, m_limits, url, context, std::move(done), this))->start();
}

QString WebFetcher::pageText(const QByteArray &body, const QByteArray &contentType)
{
    QByteArray label = charsetParameter(contentType).toLower();
    // The HTTP header wins over the page's own declaration, which is looked for in the first 1024
    // bytes only.
    if (label.isEmpty())
        label = charsetInMeta(body.left(1024));
    // Browsers read pages labelled Latin-1 or ASCII as Windows-1252.
    static const QList<QByteArray> westernLabels{"iso-8859-1", "iso8859-1", "latin1", "l1",
                                                 "us-ascii",   "ascii",     "cp1252"};
    // Byte 0x80, for example, is the euro sign in Windows-1252 but a control character in Latin-1.
    if (westernLabels.contains(label))
        label = "windows-1252";
    if (!label.isEmpty() && label != "utf-8" && label != "utf8") {
        QStringDecoder decoder(label.constData(), QStringDecoder::Flag::Stateless);
        // A label Qt has no decoder for is ignored, and the body is read as UTF-8 like one without
        // a label.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return utf8WithReplacement(body);
}
