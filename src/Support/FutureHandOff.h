#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <type_traits>
#include <utility>

// Hands a background result back to context's thread: receive runs from that thread's event loop once
// the future has finished, and never once context is gone. Call on context's thread.
// (QFuture::then(context, …) of Qt 6.4 reads the context from the worker thread, racing its deletion.)
namespace FutureHandOff {

template <typename T, typename F> void whenFinished(QFuture<T> future, QObject *context, F &&receive)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, receive = std::forward<F>(receive)]() mutable {
                         watcher->deleteLater();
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
                         receive(watcher->future().results());
                     });
    watcher->setFuture(std::move(future));
}

} // namespace FutureHandOff
