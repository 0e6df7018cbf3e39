#include "Support/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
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
