#pragma once

#include "Platform/PromiseReceiver.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// A drag source that only names the file's address (Firefox's file promise): the picture is
// downloaded with the fetch it is given and written into the promise's folder.
class MozPromiseReceiver final : public PromiseReceiver {
public:
    // Downloads an address under the application's limits. Called on the GUI thread; answers there
    // once, with nothing on failure (or never, when the fetcher is gone: the promise's time limit
    // then settles it).
    using Fetch = std::function<void(const QUrl &url, std::function<void(std::optional<QByteArray>)> done)>;

    // fetch empty: nothing can be downloaded, every receive fails.
    MozPromiseReceiver(QUrl url, QString proposedName, Fetch fetch);
    void receive(const QString &folder, const Done &done) override;

private:
    QUrl url_;
    QString name_;
    Fetch fetch_;
};
