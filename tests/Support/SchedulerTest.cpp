/*
 * Checks two schedulers: one whose clock moves only when the test advances it, and one driven by
 * the Qt event loop. Both hand out a ticket per task that can cancel it, and both accept tasks
 * scheduled from within a running task.
 */
#include "Support/Scheduler.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QString>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ManualScheduler, RunsDueTasksInOrderWithTheirOwnTime)
{
    ManualScheduler scheduler;
    std::vector<std::pair<QString, long>> ran;
    // Builds a task that notes its name and the scheduler's time when it runs. The name is
    // captured by value, as the parameter is gone by then.
    const auto record = [&](const char *name) {
        return [&, name] { ran.push_back({QString::fromLatin1(name), long(scheduler.now().count())}); };
    };
    scheduler.schedule(300ms, record("c"));
    scheduler.schedule(100ms, record("a"));
    scheduler.schedule(100ms, record("b")); // same time: after a
    const Scheduler::Ticket dropped = scheduler.schedule(200ms, record("dropped"));
    scheduler.schedule(150ms, [&] {
        ran.push_back({QStringLiteral("nest"), long(scheduler.now().count())});
        scheduler.schedule(100ms, record("nested")); // due at 250, within this advance
        // Delays count from the running task's own time, 150, and not from the end of the advance:
        // this one is due at 1150.
        scheduler.schedule(1000ms, record("later"));
    });
    scheduler.cancel(dropped);
    // Cancelling twice, or with a ticket of 0, has no effect on the other tasks.
    scheduler.cancel(dropped);
    scheduler.cancel(0);

    scheduler.advance(299ms);
    const std::vector<std::pair<QString, long>> expected{{QStringLiteral("a"), 100},
                                                         {QStringLiteral("b"), 100},
                                                         {QStringLiteral("nest"), 150},
                                                         {QStringLiteral("nested"), 250}};
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(scheduler.now(), 299ms);
    ASSERT_EQ(scheduler.pending().size(), 2u);
    EXPECT_EQ(scheduler.pending()[0].due, 300ms);
    EXPECT_EQ(scheduler.pending()[1].due, 1150ms);

    // Reaches 300 exactly; a task due at the very end of an advance still runs.
    scheduler.advance(1ms);
    EXPECT_EQ(ran.back(), (std::pair<QString, long>{QStringLiteral("c"), 300}));
}

TEST(ManualScheduler, KeepsTheTimerType)
{
    ManualScheduler scheduler;
    scheduler.schedule(
        10ms, [] {}, Qt::PreciseTimer);
    scheduler.schedule(20ms, [] {});
    ASSERT_EQ(scheduler.pending().size(), 2u);
    EXPECT_EQ(scheduler.pending()[0].type, Qt::PreciseTimer);
    EXPECT_EQ(scheduler.pending()[1].type, Qt::CoarseTimer);
}

TEST(TimerScheduler, RunsOnTheEventLoopAndCancels)
{
    TimerScheduler scheduler;
    std::vector<int> ran;
    scheduler.schedule(
        30ms, [&] { ran.push_back(3); }, Qt::PreciseTimer);
    scheduler.schedule(10ms, [&] {
        ran.push_back(1);
        scheduler.schedule(0ms, [&] { ran.push_back(2); });
    });
    const Scheduler::Ticket cancelled = scheduler.schedule(20ms, [&] { ran.push_back(-1); });
    scheduler.cancel(cancelled);
    // The tasks of 30 and 10 ms; the one nested in the latter is not scheduled yet.
    EXPECT_EQ(scheduler.pendingCount(), 2);

    ASSERT_TRUE(TestSupport::waitUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(scheduler.pendingCount(), 0);

    // A ticket that already ran cancels nothing, even when its timer id is used again.
    const Scheduler::Ticket first = scheduler.schedule(0ms, [&] { ran.push_back(4); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ran.size() == 4; }));
    scheduler.schedule(0ms, [&] { ran.push_back(5); });
    scheduler.cancel(first);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ran.size() == 5; }));
}

TEST(TimerScheduler, PendingWorkEndsWithTheScheduler)
{
    bool ran = false;
    {
        TimerScheduler scheduler;
        scheduler.schedule(0ms, [&] { ran = true; });
    }
    // Gives a leftover timer the chance to fire, which would also write to ran.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}
