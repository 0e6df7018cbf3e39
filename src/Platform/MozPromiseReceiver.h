#pragma once

#include "Import/PromisedFile.h"

#include <QPointer>
#include <QString>
#include <QUrl>

class WebFetcher;

// A drag source that only names the file's address (Firefox's file promise): the picture is
// downloaded with the web fetcher, under its limits, and written into the promise's folder.
class MozPromiseReceiver final : public PromiseReceiver {
public:
    // fetcher null: the application's shared one. It lives on the GUI thread.
    MozPromiseReceiver(QUrl url, QString proposedName, WebFetcher *fetcher = nullptr);
    void receive(const QString &folder, const std::function<void(std::optional<QString>)> &done) override;

    // Longest the worker waits for the fetcher's answer.
    static constexpr int answerWaitMs = 120000;

private:
    QUrl url_;
    QString name_;
    QPointer<WebFetcher> fetcher_;
};
