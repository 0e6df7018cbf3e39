#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <type_traits>
#include <utility>

// Hands a background result back to context's thread: receive runs from that thread's event loop once
// the future has finished, and never once context is gone nor when the future was cancelled (work not
// begun is then never done). Call on context's thread.
// (QFuture::then(context, …) of Qt 6.4 reads the context from the worker thread, racing its deletion.)
// An exception out of the work is kept in the future and thrown again where the result is read, on
// context's thread: work that can throw is wrapped in catching().
namespace FutureHandOff {

// Work that throws nothing: an exception out of work becomes failed(reason)'s result, on the worker.
template <typename W, typename F> auto catching(W work, F failed)
{
    return [work = std::move(work), failed = std::move(failed)]() mutable -> std::invoke_result_t<W &> {
        try {
            return work();
        } catch (const std::exception &error) {
            return failed(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            return failed(QStringLiteral("exception inconnue"));
        }
    };
}

template <typename T, typename F> void whenFinished(QFuture<T> future, QObject *context, F &&receive)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, receive = std::forward<F>(receive)]() mutable {
                         watcher->deleteLater();
                         if (watcher->isCanceled())
                             return;
                         if constexpr (std::is_void_v<T>)
                             receive();
                         else
                             receive(watcher->result());
                     });
    watcher->setFuture(std::move(future));
}

// The same for a future of several results (QtConcurrent::mapped): receive gets them all, in order.
template <typename T, typename F> void whenAllFinished(QFuture<T> future, QObject *context, F &&receive)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, receive = std::forward<F>(receive)]() mutable {
                         watcher->deleteLater();
                         if (!watcher->isCanceled())
                             receive(watcher->future().results());
                     });
    watcher->setFuture(std::move(future));
}

// For a quit that no longer runs the event loop, on context's thread: what has finished for context is
// handed over now, as the loop would have (the results its watchers wait for, the calls queued to it).
inline void handOverNow(QObject *context)
{
    QCoreApplication::sendPostedEvents(context, 0);
    const QList<QFutureWatcherBase *> watchers =
        context->findChildren<QFutureWatcherBase *>(Qt::FindDirectChildrenOnly);
    for (const QPointer<QFutureWatcherBase> watcher : watchers) {
        if (watcher)
            QCoreApplication::sendPostedEvents(watcher, 0);
    }
}

} // namespace FutureHandOff
