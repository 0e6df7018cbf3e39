#include "Support/SerialQueue.h"

#include "Support/Journal.h"

#include <exception>

SerialQueue::SerialQueue() : thread_([this] { run(); }) {}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard guard(lock_);
        ending_ = true;
    }
    wake_.notify_one();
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

void SerialQueue::wait()
{
    std::unique_lock held(lock_);
    idle_.wait(held, [this] { return tasks_.empty() && !busy_; });
}

void SerialQueue::run()
{
    std::unique_lock held(lock_);
    for (;;) {
        wake_.wait(held, [this] { return !tasks_.empty() || ending_; });
        if (tasks_.empty())
            return; // ending, with nothing left to run
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        busy_ = true;
        held.unlock();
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
