#include "App/FeedUpdateController.h"

#include "BundleInfo.h"
#include "Support/Langue.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

constexpr qint64 largestEntry = 64 * 1024;
constexpr int transferMs = 15000;
constexpr int dayMs = 24 * 3600 * 1000;

} // namespace

std::optional<FeedUpdateController::Release> FeedUpdateController::newerRelease(const QByteArray &entry,
                                                                                 const QVersionNumber &current)
{
    const QJsonObject object = QJsonDocument::fromJson(entry).object();
    const QVersionNumber version = QVersionNumber::fromString(object.value("version").toString());
    const QUrl page(object.value("page").toString(), QUrl::StrictMode);
    if (version.isNull() || !page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty())
        return std::nullopt;
    if (QVersionNumber::compare(version, current) <= 0)
        return std::nullopt;
    return Release{version, page};
}

FeedUpdateController::FeedUpdateController(const QUrl &feed, QWidget *window)
    : m_feed(feed)
    , m_window(window)
    , m_network(new QNetworkAccessManager)
{
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_network->setTransferTimeout(transferMs);
    // The automatic checks: one now, then one a day.
    auto *daily = new QTimer(m_network);
    daily->setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(daily, &QTimer::timeout, m_network, [this] { check(false); });
    daily->start(dayMs);
    QTimer::singleShot(0, m_network, [this] { check(false); });
}

FeedUpdateController::~FeedUpdateController()
{
    delete m_network;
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
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > largestEntry)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, askedByUser] {
        reply->deleteLater();
        const QByteArray entry = reply->error() == QNetworkReply::NoError ? reply->read(largestEntry) : QByteArray();
        const auto release = newerRelease(entry, QVersionNumber::fromString(BundleInfo::version));
        if (release) {
            QMessageBox::information(
                m_window, Langue::texte(QStringLiteral("Hollyquill")),
                Langue::texte(QStringLiteral("Une nouvelle version de Hollyquill (%1) est disponible : <a href=\"%2\">%2</a>"))
                    .arg(release->version.toString(), release->page.toString(QUrl::FullyEncoded).toHtmlEscaped()));
        } else if (askedByUser) {
            QMessageBox::information(m_window, Langue::texte(QStringLiteral("Hollyquill")),
                                     Langue::texte(QStringLiteral("Hollyquill est à jour.")));
        }
    });
}
