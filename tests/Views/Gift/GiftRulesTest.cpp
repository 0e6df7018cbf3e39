// End-of-gesture values and the entrance's timeline, without any item.
#include "Views/Gift/GiftEntrance.h"
#include "Views/Gift/GiftRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace GiftRules;

// moveEnd divides the translation by the scale s, adds it to the centre and clamps each axis, x to
// 12…588 and y to 12…836. In the first case 50 / 0.5 = 100 takes x from 300 to 400 and −20 / 0.5 =
// −40 takes y from 400 to 360.
TEST(GiftRules, MoveEndsClampedToTheSheet)
{
    struct Case {
        Point centre;
        QPointF translation;
        double s;
        Point expected;
    };
    // A scale of 0 or a translation that is not a number leaves the whole centre where it was:
    // with x NaN, the valid y of 50 is dropped too, so a gift never moves on one axis only.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{300, 400}, {50, -20}, 0.5, {400, 360}},
        {{300, 400}, {1000, 0}, 1, {588, 400}},
        {{300, 400}, {-1000, 0}, 1, {12, 400}},
        {{300, 400}, {0, 1000}, 1, {300, 836}},
        {{300, 400}, {0, -1000}, 2, {300, 12}},
        {{300, 400}, {50, 50}, 0, {300, 400}},
        {{300, 400}, {nan, 50}, 1, {300, 400}},
    };
    for (const Case &c : cases) {
        const Point end = moveEnd(c.centre, c.translation, c.s);
        EXPECT_DOUBLE_EQ(end.x, c.expected.x) << c.translation.x() << " " << c.s;
        EXPECT_DOUBLE_EQ(end.y, c.expected.y) << c.translation.y() << " " << c.s;
    }
}

// The threshold is the straight distance, 2 included, not the distance along one axis: (1.4, 1.4)
// is 1.98 away and does not start a move, while (1.5, 1.5) is 2.12 away and does.
TEST(GiftRules, MoveStartsAtTwoPoints)
{
    EXPECT_FALSE(startsMove({10, 10}, {11.5, 10}));
    EXPECT_FALSE(startsMove({10, 10}, {11.4, 11.4}));
    EXPECT_TRUE(startsMove({10, 10}, {12, 10}));
    EXPECT_TRUE(startsMove({10, 10}, {11.5, 11.5}));
}

// Width is clamped to 56…540: 300 × 3 = 900 ends at 540 and 300 × 0.1 = 30 ends at 56. A missing
// part leaves its value alone, and so does an infinite magnification. Rotation is a plain sum, 170
// + 200 = 370 and 170 − 400 = −230, so the gift does not spin back to reach an equivalent angle.
TEST(GiftRules, PinchClampsWidthAndAddsRotationWithoutWrap)
{
    struct Case {
        std::optional<double> magnification;
        std::optional<double> degrees;
        Fit expected;
    };
    const Case cases[] = {
        {3.0, std::nullopt, {540, 170}},
        {0.1, std::nullopt, {56, 170}},
        {1.5, 25.0, {450, 195}},
        {std::nullopt, 200.0, {300, 370}},
        {std::numeric_limits<double>::infinity(), -400.0, {300, -230}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pinchEnd(300, 170, c.magnification, c.degrees), c.expected);
}

// The scale is the ratio of the two distances from the centre and the rotation the difference of
// their angles; y grows downwards, so a positive angle is clockwise. From (50, 0) to (0, 100) off
// the centre, that is 100 / 50 = 2 and 90°. Counting a start nearer than 1 as 1 keeps the ratio
// from exploding: 2 / 1 = 2 in the last case, not 2 / 0.5 = 4.
TEST(GiftRules, KnobTurnsAndScalesAboutTheCentre)
{
    const QPointF c(100, 100);
    struct Case {
        QPointF start, now;
        Live expected;
    };
    const Case cases[] = {
        {{150, 100}, {150, 100}, {1, 0}},      // a click: nothing
        {{150, 100}, {100, 200}, {2, 90}},     // a quarter turn clockwise, twice as far
        {{150, 100}, {100, 75}, {0.5, -90}},   // anticlockwise, half as far
        {{150, 100}, {101, 100}, {0.25, 0}},   // towards the centre: never under a quarter
        {{100.5, 100}, {102, 100}, {2, 0}},    // a start 0.5 from the centre counts as 1
    };
    for (const Case &k : cases) {
        const Live live = knobLive(knobStart(k.start, c), k.now, c);
        EXPECT_NEAR(live.scale, k.expected.scale, 1e-9) << k.now.x() << "," << k.now.y();
        EXPECT_NEAR(live.rotation, k.expected.rotation, 1e-9) << k.now.x() << "," << k.now.y();
    }
}

TEST(GiftRules, KnobWrapsPastAHalfTurn)
{
    const QPointF c(0, 0);
    // The start is at about 174.3° and the next point at −174.3°. Their plain difference is
    // −348.6°, which must be brought back to +11.4°, or the gift would whirl round the other way.
    const KnobStart start = knobStart({-10, 1}, c); // just below the left: angle near +180°
    // Going on clockwise past the left crosses −180° in atan2; the turn stays small.
    EXPECT_NEAR(knobLive(start, {-10, -1}, c).rotation, 2 * std::atan2(1, 10) * 180 / M_PI, 1e-9);
    const KnobStart other = knobStart({-10, -1}, c);
    EXPECT_NEAR(knobLive(other, {-10, 1}, c).rotation, -2 * std::atan2(1, 10) * 180 / M_PI, 1e-9);
    // Back near the start after a full turn: about nothing added.
    const Fit fit = knobEnd(200, 30, knobLive(knobStart({10, 0}, c), {10, -0.001}, c));
    // The pointer is a hair before its start, so about −0.006° is added to 30, not 360.
    EXPECT_NEAR(fit.rotation, 30, 0.01);
    // knobEnd has the same upper limit as a pinch: 300 × 3 = 900 gives 540, while 300 × 0.25 = 75
    // is above the minimum and stays.
    EXPECT_EQ(knobEnd(300, 0, {3, 0}).width, 540);
    EXPECT_EQ(knobEnd(300, 0, {0.25, 0}).width, 75);
}

TEST(GiftRules, SettledHitsAndScale)
{
    // The first five are inputs, the last two what is expected of them. In these cases a gift is
    // settled once arrived, taped and no longer being cut, and it takes hits when settled or not
    // fresh, except while crumpling.
    struct Case {
        bool arrived, cutting, taped, fresh, crumpling;
        bool settled, hits;
    };
    const Case cases[] = {
        {true, false, true, false, false, true, true},   // at rest
        {true, false, true, true, false, true, true},    // taped, still fresh
        {true, true, false, true, false, false, false},  // being cut
        {false, false, false, true, false, false, false}, // before its arrival
        {true, false, true, false, true, true, false},   // crumpling
        {true, true, true, false, false, false, true},   // not fresh: hits even unsettled
    };
    for (const Case &c : cases) {
        EXPECT_EQ(settled(c.arrived, c.cutting, c.taped), c.settled);
        EXPECT_EQ(takesHits(c.arrived, c.cutting, c.taped, c.fresh, c.crumpling), c.hits);
    }
    // The last argument multiplies the rest: 2 × 1.06 = 2.12. With both the second and the fourth
    // flag set only the 1.06 counts, not 1.06 × 1.015. A gift that has not arrived is at 1.18,
    // whence it shrinks to its place.
    EXPECT_DOUBLE_EQ(totalScale(false, false, false, false, 1), 1.18);
    EXPECT_DOUBLE_EQ(totalScale(true, true, true, true, 2), 2.12);
    EXPECT_DOUBLE_EQ(totalScale(true, false, true, true, 1), 1.015);
    EXPECT_DOUBLE_EQ(totalScale(true, false, true, false, 1), 1);
}

TEST(GiftRules, PinchAccumulatesDeltas)
{
    PinchAccumulator pinch;
    pinch.begin();
    EXPECT_EQ(pinch.live(), (Live{1, 0}));
    pinch.rotate(10);
    EXPECT_EQ(pinch.live(), (Live{1, 10})); // only turning: scale 1
    EXPECT_FALSE(pinch.magnification());
    // Zoom deltas add up, 1 + 0.5 + 0.25 = 1.75; multiplying them would give 1.875.
    pinch.zoom(0.5);
    pinch.zoom(0.25);
    pinch.rotate(5);
    EXPECT_EQ(pinch.live(), (Live{1.75, 15}));
    pinch.begin();
    // A new pinch forgets the turn of the one before, or the next gesture would start already
    // rotated.
    EXPECT_FALSE(pinch.rotation());
}

TEST(GiftRules, PinchPartsCountOnlyPastTheirMinimums)
{
    // Zooms and turns are fed in order, one delta at a time, and the two parts are judged apart.
    // An empty optional means that part never reached its minimum, so it must not change the gift
    // at all.
    struct Case {
        const char *what;
        std::vector<double> zooms, turns;
        std::optional<double> magnification, rotation;
    };
    // A zoom counts from a total of 0.01, which is included, and a turn of 0.99° does not count
    // yet. Once past, a part goes on counting even when it comes back under: −0.02 + 0.015 leaves
    // 0.995. It also keeps what came before the minimum, so 0.5 + 0.6 gives 1.1°, not 0.6°.
    const Case cases[] = {
        {"jitter", {0.004, 0.004, -0.002}, {0.4, 0.3}, std::nullopt, std::nullopt},
        {"a turn with scale jitter", {0.009}, {0.5, 0.6}, std::nullopt, 1.1},
        {"a pinch with turn jitter", {0.01}, {-0.99}, 1.01, std::nullopt},
        {"past, then back under", {-0.02, 0.015}, {2, -1.5}, 0.995, 0.5},
    };
    for (const Case &c : cases) {
        PinchAccumulator pinch;
        for (double z : c.zooms)
            pinch.zoom(z);
        for (double t : c.turns)
            pinch.rotate(t);
        ASSERT_EQ(pinch.magnification().has_value(), c.magnification.has_value()) << c.what;
        ASSERT_EQ(pinch.rotation().has_value(), c.rotation.has_value()) << c.what;
        EXPECT_NEAR(pinch.magnification().value_or(0), c.magnification.value_or(0), 1e-12) << c.what;
        EXPECT_NEAR(pinch.rotation().value_or(0), c.rotation.value_or(0), 1e-12) << c.what;
        // What is shown during the gesture must be what its end will record, with 1 and 0 standing
        // in for a part that does not count; otherwise the gift would jump on release.
        EXPECT_EQ(pinch.live(), (Live{pinch.magnification().value_or(1), pinch.rotation().value_or(0)})) << c.what;
    }
}

namespace {

struct Trace {
    // Seconds on the manual scheduler.
    double at;
    QString what;
};

// An entrance on a manual scheduler, every step and sound written down with its time.
struct EntranceRun {
    // The scheduler and the trace are declared before the entrance, so they are built before it
    // and destroyed after it. The hooks write to both.
    ManualScheduler scheduler;
    std::vector<Trace> trace;
    GiftEntrance entrance{scheduler, hooks()};

    // The hooks hold this, so a run must stay where it was built and not be copied.
    GiftEntrance::Hooks hooks()
    {
        // Both tables are indexed by the enum's value: their order must follow the declarations of
        // Step and SheetSound, or the trace gives wrong names.
        static const char *const steps[] = {"arrive", "cut", "fall", "cutEnds", "tape", "finish"};
        static const char *const sounds[] = {"snip", "tap", "rustle", "crumple", "pop"};
        return {[this](GiftEntrance::Step s) { note(steps[int(s)]); },
                [this](SheetSound s) { note(sounds[int(s)]); }, [this] { note("fresh"); }};
    }
    void note(const char *what) { trace.push_back({scheduler.now().count() / 1000.0, QString::fromLatin1(what)}); }
    std::vector<double> timesOf(const QString &what) const
    {
        std::vector<double> times;
        for (const Trace &t : trace)
            if (t.what == what)
                times.push_back(t.at);
        return times;
    }
    // Snips are left out because their number changes with the perimeter; timesOf checks them
    // apart.
    QStringList order() const
    {
        QStringList names;
        for (const Trace &t : trace)
            if (t.what != QLatin1String("snip"))
                names << t.what;
        return names;
    }
};

} // namespace

TEST(GiftEntrance, TimelineForAPerimeterOf600)
{
    EntranceRun run;
    run.entrance.start(600);
    run.scheduler.advance(std::chrono::seconds(5));
    // The cut runs along the perimeter at 430 a second, here for about 1.395 s. All that comes
    // after the cut shifts with T.
    const double T = 600.0 / 430;
    EXPECT_EQ(run.order(), (QStringList{"arrive", "rustle", "cut", "fall", "cutEnds", "tape", "pop", "finish", "fresh"}));
    const std::vector<double> snips = run.timesOf("snip");
    ASSERT_EQ(snips.size(), 7u);
    // The seven snips share the cut evenly, T / 7 ≈ 0.1993 s apart, the first at its very start.
    // The last falls at about 1.656 s, before the fall at 1.855 s.
    for (std::size_t k = 0; k < snips.size(); ++k)
        EXPECT_NEAR(snips[k], 0.46 + k * 0.19933554817275748, 0.001) << k;
    const struct {
        const char *what;
        double at;
    } expected[] = {{"arrive", 0.04}, {"rustle", 0.04}, {"cut", 0.46},         {"fall", 0.46 + T},
                    {"cutEnds", 0.58 + T}, {"tape", 0.84 + T}, {"pop", 0.84 + T}, {"fresh", 2.7353488372093024}};
    for (const auto &e : expected) {
        ASSERT_EQ(run.timesOf(e.what).size(), 1u) << e.what;
        EXPECT_NEAR(run.timesOf(e.what)[0], e.at, 0.001) << e.what;
    }
    EXPECT_FALSE(run.entrance.isRunning());
}

// Snips times spacing gives the length of the cut, which is held between 1.1 s and 2.1 s: 400 /
// 430 = 0.93 is raised to 5 × 0.22 = 1.1, and 1000 / 430 = 2.33 is cut to 11 × 0.1909 = 2.1. NaN
// and −infinity take the shortest cut and infinity the longest, so the entrance always comes to
// its end.
TEST(GiftEntrance, SnipsFollowThePerimeter)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double perimeter;
        int snips;
        double spacing;
    } cases[] = {{400, 5, 0.22}, {600, 7, 0.1993}, {800, 9, 0.2067}, {1000, 11, 0.1909},
                 {nan, 5, 0.22},  {inf, 11, 0.1909}, {-inf, 5, 0.22}};
    for (const auto &c : cases) {
        EntranceRun run;
        run.entrance.start(c.perimeter);
        run.scheduler.advance(std::chrono::seconds(5));
        const std::vector<double> snips = run.timesOf("snip");
        ASSERT_EQ(int(snips.size()), c.snips) << c.perimeter;
        EXPECT_NEAR(snips[1] - snips[0], c.spacing, 0.0015) << c.perimeter;
        EXPECT_EQ(run.timesOf("fresh").size(), 1u);
    }
}

TEST(GiftEntrance, CancelledMidCutOnlyLeavesTheFreshOnes)
{
    EntranceRun run;
    run.entrance.start(600);
    // One second in, the cut has begun and three snips have sounded; the next one is due at about
    // 1.058 s.
    run.scheduler.advance(std::chrono::milliseconds(1000));
    const std::size_t before = run.trace.size();
    run.entrance.cancel();
    // A second cancel must do nothing, or "fresh" would be noted twice.
    run.entrance.cancel();
    run.scheduler.advance(std::chrono::seconds(5));
    ASSERT_EQ(run.trace.size(), before + 1);
    EXPECT_EQ(run.trace.back().what, QStringLiteral("fresh"));
    EXPECT_TRUE(run.scheduler.pending().empty());
}

TEST(GiftEntrance, DestroyedAfterItsEndOrBeforeItsStartLeavesNothing)
{
    ManualScheduler scheduler;
    int fresh = 0;
    {
        // Never started, so its destruction must not report an end.
        GiftEntrance unstarted(scheduler, {{}, {}, [&] { ++fresh; }});
    }
    {
        // The step and sound hooks are empty, and the entrance must run through without them. Its
        // end has reported once by the time it is destroyed, so the count stays at 1.
        GiftEntrance done(scheduler, {{}, {}, [&] { ++fresh; }});
        done.start(100);
        scheduler.advance(std::chrono::seconds(5));
    }
    EXPECT_EQ(fresh, 1);
}
