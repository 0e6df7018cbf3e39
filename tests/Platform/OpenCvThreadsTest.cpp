/*
 * Checks where OpenCV's parallel loops run once OpenCvThreads::install() has been called. A Lend
 * object sets the pool and the stop flag for loops started on its thread while it is in scope;
 * without a pool the loop stays on the caller. The first test compares the threads seen in a loop
 * with those of the pool, the second raises the stop at several moments and counts the stripes
 * that ran.
 */
#include "Platform/OpenCvThreads.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <mutex>
#include <opencv2/core.hpp>
#include <set>

TEST(OpenCvThreads, LoopsRunOnTheCallerUnlessAPoolIsLent)
{
    OpenCvThreads::install();
    // A pool whose two threads are known: started once and kept.
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    // Idle threads must not retire, or the pointers collected below would no longer match the
    // threads that run the loop.
    pool.setExpiryTimeout(-1);
    std::mutex lock;
    std::set<QThread *> poolThreads;
    QSemaphore started, release;
    for (int i = 0; i < 2; ++i) {
        pool.start([&] {
            {
                const std::lock_guard guard(lock);
                poolThreads.insert(QThread::currentThread());
            }
            started.release();
            // Holds each thread until both have started; otherwise one could take both tasks and
            // the set would hold a single thread.
            release.acquire();
        });
    }
    started.acquire(2);
    release.release(2);
    while (pool.activeThreadCount() > 0) // waitForDone() would end the threads
        QThread::msleep(1);
    ASSERT_EQ(poolThreads.size(), 2U);

    for (const bool lent : {false, true}) {
        std::set<QThread *> seen;
        {
            const OpenCvThreads::Lend lend(lent ? &pool : nullptr);
            // The caller works too: two pool threads and itself make 3.
            EXPECT_EQ(cv::getNumThreads(), lent ? 3 : 1);
            cv::parallel_for_(cv::Range(0, 64), [&](const cv::Range &) {
                // Slow enough for the pool's threads to take a share before the caller has run all
                // 64.
                QThread::msleep(2);
                const std::lock_guard guard(lock);
                seen.insert(QThread::currentThread());
            });
        }
        std::set<QThread *> others = seen;
        others.erase(QThread::currentThread());
        if (!lent) {
            EXPECT_TRUE(others.empty());
            continue;
        }
        EXPECT_FALSE(others.empty());
        for (QThread *thread : others)
            EXPECT_TRUE(poolThreads.count(thread)) << "a stripe ran outside the lent pool";
    }
}

TEST(OpenCvThreads, AStoppedLoopLeavesItsStripesAndThrows)
{
    OpenCvThreads::install();
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    struct Case {
        const char *name;
        bool lent;
        int stopAt; // the stripe that sets the stop, -1 never, 0 before the loop
    };
    const Case cases[] = {
        {"never, alone", false, -1}, {"never, with a pool", true, -1},
        {"midway, alone", false, 8}, {"midway, with a pool", true, 8},
        {"before, alone", false, 0}, {"before, with a pool", true, 0},
    };
    constexpr int stripes = 64;
    for (const Case &c : cases) {
        std::atomic<bool> stop = c.stopAt == 0;
        std::atomic<int> ran = 0;
        bool thrown = false;
        try {
            const OpenCvThreads::Lend lend(c.lent ? &pool : nullptr, &stop);
            cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range &range) {
                for (int i = range.start; i < range.end; ++i) {
                    // ran counts stripes begun, whatever their index, so the stop comes with the
                    // eighth to start on any thread.
                    if (++ran == c.stopAt)
                        stop = true;
                    QThread::usleep(200);
                }
            });
        } catch (const OpenCvThreads::Stopped &) {
            thrown = true;
        }
        pool.waitForDone();
        EXPECT_EQ(thrown, c.stopAt >= 0) << c.name;
        if (c.stopAt < 0)
            EXPECT_EQ(ran, stripes) << c.name;
        else
            EXPECT_LT(ran, stripes / 2) << c.name;
    }

    // A stop lent on one thread leaves the loops of the others alone.
    std::atomic<bool> stopped = true;
    const OpenCvThreads::Lend lend(nullptr, &stopped);
    std::atomic<int> ran = 0;
    // The lend above stays in force on this thread while the other one, which has none, must run
    // all 64.
    QThread *other = QThread::create([&] {
        cv::parallel_for_(cv::Range(0, stripes), [&](const cv::Range &range) { ran += range.size(); });
    });
    other->start();
    other->wait();
    delete other;
    EXPECT_EQ(ran, stripes);
}
