/*
 * Fetches a small signed JSON entry over HTTPS and tells the user when it names a newer version.
 * Timers set up by the constructor and the user's own request both go through check(), which
 * downloads the entry, passes it to newerRelease() for verification and comparison, and shows the
 * outcome with tell(). When there is no release to offer, only a check asked for by the user shows
 * a message.
 */
#include "App/FeedUpdateController.h"

#include "BundleInfo.h"
#include "Support/Langue.h"

#include <QJsonDocument>
#include <QLabel>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <openssl/evp.h>

namespace {

constexpr qint64 largestEntry = 64 * 1024;
constexpr int transferMs = 15000;
// 86,400,000 ms, which fits in the int that QTimer takes.
constexpr int dayMs = 24 * 3600 * 1000;

} // namespace

bool FeedUpdateController::verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey)
{
    const QByteArray key = QByteArray::fromBase64(publicKey);
    // The raw sizes of an Ed25519 key and signature. The test must come first, since OpenSSL is
    // told to read 32 bytes from key whatever it holds.
    if (key.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY *pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                 reinterpret_cast<const unsigned char *>(key.constData()), 32);
    if (!pkey)
        return false;
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so no digest is named and the message is checked in one call.
    // The results are compared with 1 because OpenSSL can report failure as 0 or as a negative
    // number.
    const bool valid = context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, pkey) == 1 &&
                       EVP_DigestVerify(context, reinterpret_cast<const unsigned char *>(signature.constData()),
                                        size_t(signature.size()),
                                        reinterpret_cast<const unsigned char *>(message.constData()),
                                        size_t(message.size())) == 1;
    // Accepts null, so a context that could not be allocated needs no path of its own.
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(pkey);
    return valid;
}

std::optional<FeedUpdateController::Release> FeedUpdateController::newerRelease(const QByteArray &entry,
                                                                                 const QVersionNumber &current,
                                                                                 const QByteArray &publicKey)
{
    // Malformed JSON gives an empty object and so an empty signature, which verify() refuses by
    // its size.
    const QJsonObject object = QJsonDocument::fromJson(entry).object();
    const QString versionText = object.value("version").toString();
    const QString pageText = object.value("page").toString();
    const QByteArray signature = QByteArray::fromBase64(object.value("signature").toString().toLatin1());
    // The signed bytes are the version, a newline and the page, exactly as written in the entry.
    // They are checked before either text is parsed.
    if (!verify((versionText + QLatin1Char('\n') + pageText).toUtf8(), signature, publicKey))
        return std::nullopt;
    const QVersionNumber version = QVersionNumber::fromString(versionText);
    const QUrl page(pageText, QUrl::StrictMode);
    if (version.isNull() || !page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty())
        return std::nullopt;
    // Compared number by number, so 1.10 is newer than 1.9; an equal version is not offered.
    if (QVersionNumber::compare(version, current) <= 0)
        return std::nullopt;
    return Release{version, page};
}

FeedUpdateController::FeedUpdateController(const QUrl &feed, const QByteArray &publicKey, QWidget *window)
    : m_feed(feed)
    , m_publicKey(publicKey)
    , m_window(window)
    , m_network(new QNetworkAccessManager)
{
    // A redirect from https to http is refused.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_network->setTransferTimeout(transferMs);
    // The automatic checks: one now, then one a day.
    auto *daily = new QTimer(m_network);
    daily->setTimerType(Qt::VeryCoarseTimer);
    // m_network is the context here and in the single shot below, so neither lambda outlives it.
    QObject::connect(daily, &QTimer::timeout, m_network, [this] { check(false); });
    daily->start(dayMs);
    QTimer::singleShot(0, m_network, [this] { check(false); });
}

FeedUpdateController::~FeedUpdateController()
{
    // Takes the daily timer, its child, along and drops a first check still pending, so neither
    // can call check() on a destroyed object.
    delete m_network;
}

void FeedUpdateController::tell(const QString &text)
{
    // Not modal: the answer comes whenever the network does.
    auto *box = new QMessageBox(QMessageBox::Information, Langue::texte(QStringLiteral("Hollyquill")), text,
                                QMessageBox::Ok, m_window);
    // The box deletes itself when closed, so nothing here keeps a pointer to it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::RichText);
    box->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // An object name internal to Qt, so the label may not be found; the box is then shown all the
    // same.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setOpenExternalLinks(true);
    box->open();
}

void FeedUpdateController::checkForUpdates()
{
    check(true);
}

void FeedUpdateController::check(bool askedByUser)
{
    if (m_feed.scheme() != QLatin1String("https"))
        return;
    QNetworkReply *reply = m_network->get(QNetworkRequest(m_feed));
    // Stops an oversized download on the way. abort() still leads to finished(), with an error
    // set, so the entry is treated as empty.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > largestEntry)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, askedByUser] {
        reply->deleteLater();
        const QByteArray entry = reply->error() == QNetworkReply::NoError ? reply->read(largestEntry) : QByteArray();
        const auto release = newerRelease(entry, QVersionNumber::fromString(BundleInfo::version), m_publicKey);
        if (release) {
            // The address goes into HTML, hence the escaping. Both values are given to one arg()
            // call, which replaces in a single pass, so a "%20" in the address is not taken for a
            // place marker.
            tell(Langue::texte(QStringLiteral("Une nouvelle version de Hollyquill (%1) est disponible : <a href=\"%2\">%2</a>"))
                     .arg(release->version.toString(), release->page.toString(QUrl::FullyEncoded).toHtmlEscaped()));
        } else if (askedByUser) {
            tell(Langue::texte(QStringLiteral("Hollyquill est à jour.")));
        }
    });
}
