/*
 * Receives a promised file on a thread of its own and settles on whichever comes first: the
 * receiver's answer, a missing folder or the time limit. value() and fulfill() meet under lock_,
 * so a waiter is either stored before settlement and served by it, or finds the outcome there.
 */
#include "Import/PromisedFile.h"

#include "Platform/DropFolder.h"

#include <QDir>
#include <QTimer>
#include <QUuid>

#include <thread>

std::shared_ptr<PromisedFile> PromisedFile::start(std::shared_ptr<PromiseReceiver> receiver, int limitMs)
{
    auto promised = std::make_shared<PromisedFile>();
    if (const auto drops = DropFolder::privateFolder(QStringLiteral("Hollyquill-Depots"))) {
        const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString folder = QDir(*drops).filePath(name);
        if (QDir().mkdir(folder))
            promised->folder_ = folder;
    }

    // folder_ is written before the thread starts and not after, which is why folder() can read it
    // without the lock.
    const QString folder = promised->folder_;
    // Drops are rare and a sender may take its time: one short-lived thread per promise.
    std::thread([promised, receiver, folder] {
        if (folder.isEmpty()) {
            promised->fulfill(std::nullopt);
            return;
        }
        receiver->receive(folder, [promised](std::optional<QString> file) { promised->fulfill(file); });
    }).detach();

    // Runs from the calling thread's event loop. Its copy of the pointer keeps the promise alive
    // until the limit, even when it settled earlier.
    QTimer::singleShot(limitMs, Qt::PreciseTimer, [promised] { promised->fulfill(std::nullopt); });
    return promised;
}

void PromisedFile::value(QObject *context, Waiter waiter)
{
    Pending pending{context, std::move(waiter)};
    std::optional<QString> settled;
    {
        std::lock_guard locker(lock_);
        if (!result_) {
            waiters_.push_back(std::move(pending));
            return;
        }
        settled = *result_;
    }
    deliver(pending, settled);
}

void PromisedFile::fulfill(const std::optional<QString> &file)
{
    std::vector<Pending> taken;
    {
        std::lock_guard locker(lock_);
        if (result_)
            return;
        // The outer optional says settled, the inner one whether there is a file, so settling with
        // nothing also blocks later outcomes.
        result_ = file;
        taken.swap(waiters_);
    }
    for (const Pending &pending : taken)
        deliver(pending, file);
}

bool PromisedFile::isSettled() const
{
    std::lock_guard locker(lock_);
    return result_.has_value();
}

void PromisedFile::deliver(const Pending &pending, const std::optional<QString> &file)
{
    if (!pending.context)
        return;
    // Queued even on the context's own thread: a waiter runs from its event loop, not inside
    // value() or fulfill().
    QMetaObject::invokeMethod(
        pending.context, [waiter = pending.waiter, file] { waiter(file); }, Qt::QueuedConnection);
}
