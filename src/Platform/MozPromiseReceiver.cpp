#include "Platform/MozPromiseReceiver.h"

#include "Platform/DirectSaveReceiver.h"
#include "Platform/DropFolder.h"

#include <QCoreApplication>
#include <thread>

MozPromiseReceiver::MozPromiseReceiver(QUrl url, QString proposedName, Fetch fetch)
    : url_(std::move(url)), name_(DropFolder::safeFileName(proposedName, QStringLiteral("image"))),
      fetch_(std::move(fetch))
{}

void MozPromiseReceiver::receive(const QString &folder, const Done &done)
{
    if (!fetch_) {
        done(std::nullopt);
        return;
    }
    // The fetch lives on the GUI thread: it is asked there and this worker ends at once; the
    // answer is written by a thread of its own.
    auto ask = [fetch = fetch_, url = url_, name = name_, folder, done] {
        fetch(url, [name, folder, done](std::optional<QByteArray> bytes) {
            if (!bytes || bytes->isEmpty()) {
                done(std::nullopt);
                return;
            }
            std::thread([bytes = std::move(*bytes), name, folder, done] {
                DirectSaveReceiver(bytes, name).receive(folder, done);
            }).detach();
        });
    };
    QObject *gui = QCoreApplication::instance();
    if (!gui || !QMetaObject::invokeMethod(gui, std::move(ask), Qt::QueuedConnection))
        done(std::nullopt);
}
