#include "Platform/MozPromiseReceiver.h"

#include "Import/WebFetcher.h"
#include "Platform/DirectSaveReceiver.h"
#include "Platform/DropFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <chrono>
#include <future>

MozPromiseReceiver::MozPromiseReceiver(QUrl url, QString proposedName, WebFetcher *fetcher)
    : url_(std::move(url)), name_(DropFolder::safeFileName(proposedName, QStringLiteral("image"))),
      fetcher_(fetcher ? fetcher : &WebFetcher::shared())
{}

void MozPromiseReceiver::receive(const QString &folder,
                                 const std::function<void(std::optional<QString>)> &done)
{
    // Runs on the promise's worker: the fetch is asked of the GUI thread, and its answer awaited here.
    auto answer = std::make_shared<std::promise<std::optional<QByteArray>>>();
    std::future<std::optional<QByteArray>> fetched = answer->get_future();
    QPointer<WebFetcher> fetcher = fetcher_;
    QObject *home = fetcher ? static_cast<QObject *>(fetcher.data()) : QCoreApplication::instance();
    const bool asked =
        home && QMetaObject::invokeMethod(
                    home,
                    [fetcher, url = url_, answer] {
                        if (!fetcher) {
                            answer->set_value(std::nullopt);
                            return;
                        }
                        fetcher->fetchImage(url, fetcher, [answer](auto result) {
                            answer->set_value(result ? std::optional(result->data) : std::nullopt);
                        });
                    },
                    Qt::QueuedConnection);
    if (!asked || fetched.wait_for(std::chrono::milliseconds(answerWaitMs)) != std::future_status::ready) {
        done(std::nullopt);
        return;
    }
    const std::optional<QByteArray> bytes = fetched.get();
    if (!bytes || bytes->isEmpty()) {
        done(std::nullopt);
        return;
    }
    DirectSaveReceiver(*bytes, name_).receive(folder, done);
}
