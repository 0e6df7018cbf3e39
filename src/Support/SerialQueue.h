#pragma once

#include <QFuture>
#include <QPromise>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

// One thread of its own that runs the tasks posted to it one after the other, in the order posted.
// Its hand-overs go through standard locks, so that a thread checker follows them.
class SerialQueue final {
public:
    // name: the thread's name as the system shows it (at most 15 bytes); empty leaves the process's.
    explicit SerialQueue(const char *name = "");
    // Runs what is still queued, then ends the thread.
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    // Any thread. A task that throws is journaled and the next one runs.
    void post(std::function<void()> task);
    // post() for work whose result, or exception, is read through the future given, as
    // QtConcurrent::run gives it. Work dropped by clear() leaves its future cancelled.
    template <typename Work> auto run(Work work) -> QFuture<std::invoke_result_t<Work &>>;
    // Drops the tasks not begun; the one running goes on. Any thread.
    void clear();
    // Waits until every task posted so far has run. Never from one of its tasks.
    void wait();
    // The same, for at most limit; whether they have all run.
    bool waitFor(std::chrono::milliseconds limit);
    // From one of its tasks that runs long: waits for up to time, less once the queue is ending;
    // whether it is ending (the task then returns).
    bool pause(std::chrono::milliseconds time);

private:
    void run();

    std::mutex lock_;
    std::condition_variable wake_;   // a task was posted, or the queue ends
    std::condition_variable idle_;   // the queue ran dry
    std::condition_variable ending_; // the queue ends
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool isEnding_ = false;
    const std::string name_;
    std::thread thread_; // last: started once the rest is ready
};

template <typename Work> auto SerialQueue::run(Work work) -> QFuture<std::invoke_result_t<Work &>>
{
    using Result = std::invoke_result_t<Work &>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    post([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
