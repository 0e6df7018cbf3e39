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

    // The release a feed entry {"version": "…", "page": "https://…"} announces when it is newer.
    static std::optional<Release> newerRelease(const QByteArray &entry, const QVersionNumber &current);

    FeedUpdateController(const QUrl &feed, QWidget *window);
    ~FeedUpdateController() override;

    void checkForUpdates() override;

private:
    void check(bool askedByUser);

    QUrl m_feed;
    QPointer<QWidget> m_window;
    QNetworkAccessManager *m_network;
};
