/*
 * Runs posted tasks one at a time on a dedicated thread. One mutex guards the task list and the
 * busy and ending flags; the thread releases it while a task runs, so tasks and other threads can
 * post meanwhile. Destruction raises the ending flag, lets the queued tasks finish and joins the
 * thread.
 */
#include "Support/SerialQueue.h"

#include "Support/Journal.h"

#include <exception>
#include <pthread.h>

SerialQueue::SerialQueue(const char *name) : name_(name ? name : ""), thread_([this] { run(); }) {}

SerialQueue::~SerialQueue()
{
    {
        // Set under the lock, or the thread could test the flag, miss the change and then sleep
        // through the notification.
        std::lock_guard guard(lock_);
        isEnding_ = true;
    }
    wake_.notify_one();
    ending_.notify_all();
    thread_.join();
}

void SerialQueue::post(std::function<void()> task)
{
    {
        std::lock_guard guard(lock_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialQueue::clear()
{
    std::deque<std::function<void()>> dropped; // what they hold goes outside the lock
    {
        std::lock_guard guard(lock_);
        dropped.swap(tasks_);
        // While a task is running, run() gives this notice itself once the task is done.
        if (!busy_)
            idle_.notify_all();
    }
}

void SerialQueue::wait()
{
    std::unique_lock held(lock_);
    // A running task has already left the list, so an empty list alone does not mean the work is
    // finished.
    idle_.wait(held, [this] { return tasks_.empty() && !busy_; });
}

bool SerialQueue::waitFor(std::chrono::milliseconds limit)
{
    std::unique_lock held(lock_);
    return idle_.wait_for(held, limit, [this] { return tasks_.empty() && !busy_; });
}

bool SerialQueue::pause(std::chrono::milliseconds time)
{
    std::unique_lock held(lock_);
    return ending_.wait_for(held, time, [this] { return isEnding_; });
}

void SerialQueue::run()
{
    // Linux refuses thread names over 15 bytes, so longer ones are cut.
    if (!name_.empty())
        pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    std::unique_lock held(lock_);
    for (;;) {
        wake_.wait(held, [this] { return !tasks_.empty() || isEnding_; });
        if (tasks_.empty())
            return; // ending, with nothing left to run
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        busy_ = true;
        held.unlock();
        // An exception leaving the thread's function would terminate the process.
        try {
            task();
        } catch (const std::exception &error) {
            Journal::note([&] { return QStringLiteral("tâche en échec : ") + QString::fromUtf8(error.what()); });
        } catch (...) {
            Journal::note([] { return QStringLiteral("tâche en échec"); });
        }
        task = nullptr; // what it holds goes before the queue is told idle
        held.lock();
        busy_ = false;
        if (tasks_.empty())
            idle_.notify_all();
    }
}
