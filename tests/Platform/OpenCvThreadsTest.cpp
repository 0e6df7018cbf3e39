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
            EXPECT_EQ(cv::getNumThreads(), lent ? 3 : 1);
            cv::parallel_for_(cv::Range(0, 64), [&](const cv::Range &) {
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
