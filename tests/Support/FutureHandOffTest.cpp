#include "Support/FutureHandOff.h"

#include "TestSupport.h"

#include <QObject>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>
#include <gtest/gtest.h>

#include <atomic>

// Work asked again before the first ask began (a gift's look, a sheet going at quit) is cancelled: it is
// never done and nothing is handed back for it, while the work asked after it is.
TEST(FutureHandOff, ACancelledFutureIsNeverDoneNorHandedBack)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore release;
    pool.start([&release] { release.acquire(); }); // holds the one thread

    QObject context;
    std::atomic<int> done{0};
    int received = 0;
    int receivedVoid = 0;
    QFuture<int> first = QtConcurrent::run(&pool, [&done] { return ++done; });
    QFuture<void> second = QtConcurrent::run(&pool, [&done] { ++done; });
    FutureHandOff::whenFinished(first, &context, [&received](int) { ++received; });
    FutureHandOff::whenFinished(second, &context, [&receivedVoid] { ++receivedVoid; });
    first.cancel();
    second.cancel();
    QFuture<int> third = QtConcurrent::run(&pool, [] { return 7; });
    int thirdValue = 0;
    FutureHandOff::whenFinished(third, &context, [&thirdValue](int value) { thirdValue = value; });

    release.release();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return thirdValue == 7; }));
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(done.load(), 0);
    EXPECT_EQ(received, 0);
    EXPECT_EQ(receivedVoid, 0);
}
