#pragma once

#include "App/Updater.h"

#include <QPointer>
#include <QUrl>
#include <QVersionNumber>

#include <optional>

class QNetworkAccessManager;
class QWidget;

// The checker of a build that names a release feed: reads the feed's small JSON entry over https,
// and when it names a newer version, tells the user with a link to its release page. Nothing is
// downloaded or run.
class FeedUpdateController final : public UpdateController {
public:
    struct Release {
        QVersionNumber version;
        QUrl page;
    };

    // The release a feed entry {"version": "…", "page": "https://…", "signature": "…"} announces
    // when it is newer and signed: the signature is the Ed25519 signature, in base64, of
    // version + "\n" + page by the key whose 32 raw bytes publicKey holds in base64.
    static std::optional<Release> newerRelease(const QByteArray &entry, const QVersionNumber &current,
                                               const QByteArray &publicKey);
    // Whether signature (raw) is publicKey's (base64 of the raw key) Ed25519 signature of message.
    static bool verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey);

    FeedUpdateController(const QUrl &feed, const QByteArray &publicKey, QWidget *window);
    ~FeedUpdateController() override;

    void checkForUpdates() override;

private:
    void check(bool askedByUser);
    void tell(const QString &text);

    QUrl m_feed;
    QByteArray m_publicKey;
    QPointer<QWidget> m_window;
    QNetworkAccessManager *m_network;
};
