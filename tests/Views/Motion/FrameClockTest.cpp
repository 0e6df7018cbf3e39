#include "Views/Motion/FrameClock.h"

#include "TestSupport.h"
#include "Views/Motion/Timeline.h"

#include <QDateTime>
#include <limits>
#include <gtest/gtest.h>
#include <vector>

TEST(FrameClock, TicksOnlyWhileSomethingSubscribes)
{
    TimerFrameClock clock;
    EXPECT_FALSE(clock.isTicking());
    EXPECT_FALSE(clock.timerActive());
    std::vector<double> times;
    {
        FrameClock::Subscription a = clock.subscribe(0, [&](double t) { times.push_back(t); });
        FrameClock::Subscription b = clock.subscribe(1.0 / 30, [](double) {});
        EXPECT_TRUE(clock.timerActive());
        EXPECT_EQ(clock.subscriberCount(), 2);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return times.size() >= 3; }));
        a.reset();
        EXPECT_TRUE(clock.timerActive()); // b still wants frames
        FrameClock::Subscription moved = std::move(b);
        EXPECT_FALSE(b.isActive());
        EXPECT_TRUE(moved.isActive());
        EXPECT_EQ(clock.subscriberCount(), 1);
    }
    EXPECT_EQ(clock.subscriberCount(), 0);
    EXPECT_FALSE(clock.timerActive());
    EXPECT_FALSE(clock.isTicking());
    // Frames carry the time since 1 January 2001 UTC, in order.
    const double reference = QDateTime::currentMSecsSinceEpoch() / 1000.0 - 978307200.0;
    EXPECT_NEAR(times.back(), reference, 5);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

TEST(FrameClock, ReferenceDateIsTheFirstOfJanuary2001)
{
    const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(FrameClock::referenceSeconds(date.toSecsSinceEpoch()), 0);
    EXPECT_EQ(FrameClock::referenceSeconds(
                  QDateTime(QDate(2001, 1, 2), QTime(0, 0, 10), Qt::UTC).toSecsSinceEpoch()),
              86410);
}

// Each subscriber gets at most one frame per minimum interval, whatever the tick rate.
TEST(FrameClock, ThrottlesEachSubscriberToItsInterval)
{
    struct Case {
        double interval;
        double tick;
        int atMost;
        int atLeast;
    };
    for (const Case c :
         {Case{0, 1.0 / 60, 60, 60}, Case{1.0 / 30, 1.0 / 60, 30, 30}, Case{1.0 / 15, 1.0 / 60, 15, 15},
          Case{1.0 / 30, 0.016, 30, 29}, Case{1.0 / 15, 0.016, 15, 14}, Case{1.0 / 30, 0.05, 20, 20}}) {
        ManualFrameClock clock(500);
        int frames = 0;
        std::vector<double> times;
        const FrameClock::Subscription subscription = clock.subscribe(c.interval, [&](double t) {
            ++frames;
            times.push_back(t);
        });
        clock.advance(1.0, c.tick);
        EXPECT_LE(frames, c.atMost) << c.interval << " every " << c.tick;
        EXPECT_GE(frames, c.atLeast) << c.interval << " every " << c.tick;
        // Never two frames in one interval on average over any window: n frames span ≥ (n − 1) intervals
        // less one tick of lag.
        for (size_t i = 0; i + 2 < times.size(); ++i)
            EXPECT_GE(times[i + 2] - times[i], 2 * c.interval - c.tick) << i;
    }
}

TEST(FrameClock, FramesMayComeAndGoDuringATick)
{
    ManualFrameClock clock;
    std::vector<int> order;
    FrameClock::Subscription second;
    FrameClock::Subscription late;
    FrameClock::Subscription first = clock.subscribe(0, [&](double) {
        order.push_back(1);
        second.reset(); // the next one in this tick goes
        if (!late.isActive())
            late = clock.subscribe(0, [&](double) { order.push_back(3); });
        first.reset(); // and itself
    });
    second = clock.subscribe(0, [&](double) { order.push_back(2); });
    clock.advance(0.016);
    EXPECT_EQ(order, (std::vector<int>{1}));
    clock.advance(0.016);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    late.reset();
    EXPECT_FALSE(clock.isTicking());
}

TEST(FrameClock, ASubscriptionOutlivingItsClockIsHarmless)
{
    FrameClock::Subscription orphan;
    {
        ManualFrameClock clock;
        orphan = clock.subscribe(0, [](double) {});
        EXPECT_TRUE(orphan.isActive());
    }
    EXPECT_FALSE(orphan.isActive());
    orphan.setMinimumInterval(1);
    orphan.reset();
}

TEST(Timeline, APausedTimelineKeepsItsLastTimeAndLetsTheClockRest)
{
    ManualFrameClock clock(1000);
    int frames = 0;
    Timeline timeline(clock, 1.0 / 30, [&] { ++frames; });
    EXPECT_EQ(timeline.time(), 1000);
    clock.advance(0.5);
    EXPECT_EQ(frames, 15);
    const double last = timeline.time();
    EXPECT_GT(last, 1000.45);

    timeline.setPaused(true);
    EXPECT_FALSE(clock.isTicking());
    clock.advance(3);
    EXPECT_EQ(timeline.time(), last); // any repaint now paints the frozen time
    EXPECT_EQ(frames, 15);

    timeline.setPaused(false); // the present time at once, with a frame to show it
    EXPECT_EQ(timeline.time(), clock.now());
    EXPECT_EQ(frames, 16);
    EXPECT_TRUE(clock.isTicking());

    timeline.setMinimumInterval(1.0 / 15); // an inactive window
    frames = 0;
    clock.advance(1);
    EXPECT_LE(frames, 15);
    EXPECT_GE(frames, 14);
}

TEST(Timeline, StartsPausedWithoutAFrameOrATick)
{
    ManualFrameClock clock(42);
    int frames = 0;
    const Timeline timeline(
        clock, 0, [&] { ++frames; }, true);
    clock.advance(1);
    EXPECT_EQ(timeline.time(), 42);
    EXPECT_EQ(frames, 0);
    EXPECT_FALSE(clock.isTicking());
}

// The real clock's timer sleeps until the first frame due: the snow alone wakes it about 30 times a
// second instead of 60, and an animation that joins gets its ticks every 16 ms at once.
TEST(FrameClock, TheTimerSleepsUntilTheFirstFrameDue)
{
    struct Case {
        double offset; // seconds until the first frame due
        int delay;     // milliseconds
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case c : {Case{-inf, 16}, Case{-0.5, 16}, Case{0, 16}, Case{1.0 / 30, 34}, Case{0.0002, 1},
                         Case{1.0 / 15, 67}, Case{inf, 1000}})
        EXPECT_EQ(TimerFrameClock::tickDelay(1000, 1000 + c.offset), c.delay) << c.offset;

    // The timer's wake-ups over a second, as the delays it takes place them.
    ManualFrameClock clock(760000000);
    const auto wakeUps = [&clock](double seconds) {
        const double end = clock.now() + seconds;
        int count = 0;
        while (clock.now() < end) {
            clock.advance(TimerFrameClock::tickDelay(clock.now(), clock.nextDue()) / 1000.0);
            ++count;
        }
        return count;
    };
    int snow = 0;
    const FrameClock::Subscription snowing = clock.subscribe(1.0 / 30, [&](double) { ++snow; });
    EXPECT_NEAR(wakeUps(1), 30, 1);
    EXPECT_NEAR(snow, 30, 1);
    snow = 0;
    int animation = 0;
    FrameClock::Subscription moving = clock.subscribe(0, [&](double) { ++animation; });
    EXPECT_EQ(clock.nextDue(), -inf);
    EXPECT_NEAR(wakeUps(1), 63, 2);
    EXPECT_NEAR(animation, 63, 2);
    EXPECT_NEAR(snow, 30, 1);
    moving.reset();
    EXPECT_GT(clock.nextDue(), clock.now());
}
