#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One thread of its own that runs the tasks posted to it one after the other, in the order posted.
// Its hand-overs go through standard locks, so that a thread checker follows them.
class SerialQueue final {
public:
    SerialQueue();
    // Runs what is still queued, then ends the thread.
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    // Any thread. A task that throws is journaled and the next one runs.
    void post(std::function<void()> task);
    // Waits until every task posted so far has run. Never from one of its tasks.
    void wait();

private:
    void run();

    std::mutex lock_;
    std::condition_variable wake_; // a task was posted, or the queue ends
    std::condition_variable idle_; // the queue ran dry
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool ending_ = false;
    std::thread thread_; // last: started once the rest is ready
};
