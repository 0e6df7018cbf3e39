#include "Support/SerialQueue.h"

#include "Support/FutureHandOff.h"
#include "TestSupport.h"

#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Tasks posted from several threads run one at a time, each thread's in its order; wait() returns
// once all have run, and a task that throws leaves the queue running.
TEST(SerialQueue, RunsOneAtATimeInOrderAndWaitsForAll)
{
    SerialQueue queue;
    std::vector<int> ran; // touched by the queue's tasks only, then read after wait()
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    const auto task = [&](int value) {
        return [&, value] {
            if (running.fetch_add(1) != 0)
                overlapped = true;
            ran.push_back(value);
            running.fetch_sub(1);
        };
    };
    queue.post([] { throw std::runtime_error("raté"); });
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                queue.post(task(t * 1000 + i));
        });
    for (std::thread &poster : posters)
        poster.join();
    queue.wait();
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(ran.size(), 300u);
    int last[3] = {-1, -1, -1};
    for (const int value : ran) {
        const int t = value / 1000;
        EXPECT_GT(value % 1000, last[t]);
        last[t] = value % 1000;
    }
}

// Going away, the queue runs what is still queued.
TEST(SerialQueue, EndingRunsWhatIsQueued)
{
    std::atomic<int> count{0};
    {
        SerialQueue queue;
        for (int i = 0; i < 50; ++i)
            queue.post([&count] {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++count;
            });
    }
    EXPECT_EQ(count.load(), 50);
}

// Work not begun is dropped, its future cancelled; the task under way ends as it would.
TEST(SerialQueue, ClearDropsWhatHasNotBegun)
{
    SerialQueue queue;
    std::mutex gate;
    std::unique_lock closed(gate);
    std::atomic<bool> begun{false};
    std::atomic<bool> blockedEnded{false};
    std::atomic<int> dropped{0};
    queue.post([&] {
        begun = true;
        std::lock_guard through(gate);
        blockedEnded = true;
    });
    for (int i = 0; i < 3; ++i)
        queue.post([&dropped] { ++dropped; });
    QFuture<int> never = queue.run([&dropped] { return ++dropped; });
    while (!begun)
        std::this_thread::yield();
    queue.clear();
    EXPECT_TRUE(never.isCanceled());
    closed.unlock();
    queue.wait();
    EXPECT_TRUE(blockedEnded);
    EXPECT_EQ(dropped.load(), 0);
    queue.post([&dropped] { ++dropped; }); // the queue goes on
    queue.wait();
    EXPECT_EQ(dropped.load(), 1);
}

// run() hands back a result, or what the work threw, through a future read on the GUI thread.
TEST(SerialQueue, RunGivesAFutureOfTheResultOrTheException)
{
    SerialQueue queue;
    QObject context;
    std::optional<int> received;
    std::thread::id ranOn;
    FutureHandOff::whenFinished(queue.run([&ranOn] {
        ranOn = std::this_thread::get_id();
        return 42;
    }),
                                &context, [&received](int value) { received = value; });
    EXPECT_TRUE(TestSupport::waitUntil([&] { return received.has_value(); }));
    EXPECT_EQ(received, 42);
    EXPECT_NE(ranOn, std::this_thread::get_id());

    QFuture<int> failing = queue.run([]() -> int { throw std::runtime_error("raté"); });
    EXPECT_THROW(failing.waitForFinished(), std::runtime_error);
    bool voidRan = false;
    queue.run([&voidRan] { voidRan = true; }).waitForFinished();
    EXPECT_TRUE(voidRan);
}

// A wait can be bounded; a long task pausing on the queue hears it end, on the thread named for it.
TEST(SerialQueue, BoundedWaitsAndPausesThatHearTheEnd)
{
    std::mutex gate;
    std::unique_lock closed(gate);
    std::atomic<bool> heardTheEnd{false};
    std::string name;
    {
        SerialQueue queue("hq.essai");
        bool endedEarly = true;
        queue.post([&] {
            std::lock_guard through(gate);
            endedEarly = queue.pause(std::chrono::milliseconds(1));
            char named[16] = {};
            pthread_getname_np(pthread_self(), named, sizeof named);
            name = named;
        });
        EXPECT_FALSE(queue.waitFor(std::chrono::milliseconds(20)));
        closed.unlock();
        EXPECT_TRUE(queue.waitFor(std::chrono::seconds(10)));
        EXPECT_FALSE(endedEarly);

        queue.post([&] { heardTheEnd = queue.pause(std::chrono::seconds(30)); });
    }
    EXPECT_TRUE(heardTheEnd);
    EXPECT_EQ(name, "hq.essai");
}
