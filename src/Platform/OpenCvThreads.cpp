#include "Platform/OpenCvThreads.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/core/parallel/parallel_backend.hpp>

namespace OpenCvThreads {

namespace {

constexpr int stripesPerThread = 4; // of a loop that may be stopped

thread_local QThreadPool *lent = nullptr;
thread_local const std::atomic<bool> *stopping = nullptr;
thread_local int stripeThread = 0; // 0 for the caller, 1… for the pool's threads helping it

// One parallel loop: its tasks are taken in turn by whoever runs; the caller waits for its helpers.
struct Loop {
    int tasks = 0;
    cv::parallel::ParallelForAPI::FN_parallel_for_body_cb_t body = nullptr;
    void *data = nullptr;
    const std::atomic<bool> *stop = nullptr;
    std::atomic<int> next{0};
    std::mutex lock;
    std::condition_variable finished;
    int helping = 0;

    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
    void runTasks()
    {
        for (int i = next++; i < tasks && !stopped(); i = next++)
            body(i, i + 1, data);
    }
    void helperDone()
    {
        const std::lock_guard guard(lock);
        if (--helping == 0)
            finished.notify_all();
    }
};

class Stripes final : public cv::parallel::ParallelForAPI {
public:
    void parallel_for(int tasks, FN_parallel_for_body_cb_t body, void *data) override
    {
        QThreadPool *pool = lent;
        if (!stopping && (!pool || tasks < 2)) {
            body(0, tasks, data);
            return;
        }
        const auto loop = std::make_shared<Loop>();
        loop->tasks = tasks;
        loop->body = body;
        loop->data = data;
        loop->stop = stopping;
        if (loop->stopped())
            throw Stopped();
        if (pool)
            share(*pool, loop);
        loop->runTasks();
        std::unique_lock guard(loop->lock);
        loop->finished.wait(guard, [&] { return loop->helping == 0; });
        if (loop->stopped())
            throw Stopped();
    }
    int getThreadNum() const override { return stripeThread; }
    // With a stop, a few stripes a thread (alone too): the stop is seen between stripes, soon.
    int getNumThreads() const override
    {
        return (lent ? lent->maxThreadCount() + 1 : 1) * (stopping ? stripesPerThread : 1);
    }
    int setNumThreads(int) override { return getNumThreads(); }
    const char *getName() const override { return "hollyquill"; }

private:
    static void share(QThreadPool &pool, const std::shared_ptr<Loop> &loop)
    {
        // Only threads free right now help: a busy pool never keeps the caller waiting.
        const int wanted = std::min(pool.maxThreadCount(), loop->tasks - 1);
        for (int i = 1; i <= wanted; ++i) {
            {
                const std::lock_guard guard(loop->lock);
                ++loop->helping;
            }
            if (!pool.tryStart([loop, i] {
                    stripeThread = i;
                    loop->runTasks();
                    stripeThread = 0;
                    loop->helperDone();
                })) {
                const std::lock_guard guard(loop->lock);
                --loop->helping;
                break;
            }
        }
    }
};

} // namespace

void install()
{
    static const bool once = [] {
        cv::parallel::setParallelForBackend(std::make_shared<Stripes>(), false);
        // Above one, or OpenCV never hands its loops over.
        cv::setNumThreads(std::max(2, QThread::idealThreadCount()));
        return true;
    }();
    (void)once;
}

Lend::Lend(QThreadPool *pool, const std::atomic<bool> *stop) : m_previous(lent), m_previousStop(stopping)
{
    lent = pool;
    stopping = stop;
}

Lend::~Lend()
{
    lent = m_previous;
    stopping = m_previousStop;
}

} // namespace OpenCvThreads
