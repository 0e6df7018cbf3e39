#include "Views/Motion/AnimatedValue.h"

#include "Views/Motion/Ease.h"

#include <cmath>
#include <gtest/gtest.h>

using Motion::Animation;

TEST(Transactions, AChangeInsideAnAnimationMovesAndOneOutsideJumps)
{
    AnimatedValue inside(0);
    Motion::with(AnimationSpec::easeInOut(0.3), [&] { inside.set(100, 10.0); });
    EXPECT_EQ(inside.target(), 100);
    EXPECT_EQ(inside.value(10.0), 0); // what was shown
    EXPECT_NEAR(inside.value(10.15), 50, 1e-6);
    EXPECT_TRUE(inside.isMoving(10.2));
    EXPECT_EQ(inside.value(10.3), 100);
    EXPECT_FALSE(inside.isMoving(10.3));

    AnimatedValue outside(0);
    outside.set(100, 10.0);
    EXPECT_EQ(outside.value(10.0), 100);
    EXPECT_FALSE(outside.isMoving(10.0));

    // A transaction without animation inside an animated one jumps; the outer one holds again after.
    AnimatedValue nested(0), after(0);
    Motion::with(AnimationSpec::spring(0.5, 1), [&] {
        Motion::with(AnimationSpec::none(), [&] { nested.set(5, 0); });
        after.set(5, 0);
    });
    EXPECT_EQ(nested.value(0), 5);
    EXPECT_EQ(after.value(0), 0);
    EXPECT_TRUE(Motion::currentAnimation().isNone());
    EXPECT_EQ(
        Motion::with(AnimationSpec::easeIn(1), [] { return Motion::currentAnimation().timing.duration; }), 1);
}

TEST(Transactions, TheDefaultAnimationIsACriticallyDampedSpringOfHalfASecond)
{
    EXPECT_EQ(Motion::defaultAnimation, AnimationSpec::spring(0.5, 1.0));
}

// A spring retargeted in mid-flight goes on from the value and the velocity it had: no jump, no kink.
TEST(AnimatedValue, RetargetingASpringInMidFlightKeepsValueAndVelocity)
{
    const Animation spring = AnimationSpec::spring(0.55, 0.55);
    AnimatedValue x(0);
    x.set(30, spring, 0);
    const double t = 0.12;
    const AnimatedValue::State before = x.state(t);
    ASSERT_GT(before.velocity, 10);
    x.set(-10, spring, t);
    EXPECT_EQ(x.state(t), before);
    const double h = 1e-6;
    EXPECT_NEAR((x.value(t + h) - before.value) / h, before.velocity, 1e-3 * before.velocity);
    EXPECT_GT(x.value(t + 0.01), before.value); // still carried up by its speed
    EXPECT_EQ(x.value(x.restTime()), -10);

    // Onto a curve: the curve starts where the spring was.
    AnimatedValue y(0);
    y.set(30, spring, 0);
    const double shown = y.value(0.2);
    y.set(0, AnimationSpec::easeOut(0.25), 0.2);
    EXPECT_EQ(y.value(0.2), shown);
    EXPECT_EQ(y.value(0.45), 0);

    // From a curve onto a spring: the spring takes the curve's speed.
    AnimatedValue z(0);
    z.set(100, AnimationSpec::easeIn(1), 0);
    const AnimatedValue::State onCurve = z.state(0.8);
    z.set(100, spring, 0.8);
    EXPECT_NEAR(z.velocity(0.8), onCurve.velocity, 1e-3 * onCurve.velocity);
    EXPECT_GT(z.value(0.85), onCurve.value);
}

TEST(AnimatedValue, ADelayedChangeWaitsOnThePresentCourse)
{
    AnimatedValue x(0);
    x.set(10, AnimationSpec::easeOut(1), 0);
    const double atOne = x.value(0.5);
    x.set(50, Animation(AnimationSpec::easeInOut(0.4), 0.5), 0.2);
    EXPECT_EQ(x.target(), 50);
    EXPECT_EQ(x.value(0.5), atOne); // the first change goes on during the delay…
    const double begin = 0.2 + 0.5;
    const double from = 10 * Ease::value(AnimationSpec::Kind::easeOut, begin);
    EXPECT_NEAR(x.value(begin + 0.2), (from + 50) / 2, 1e-6); // …then the second starts from there
    EXPECT_EQ(x.value(begin + 0.4), 50);
    EXPECT_EQ(x.restTime(), begin + 0.4);

    // A newer change made during the delay replaces the waiting one.
    x.set(-1, AnimationSpec::none(), 0.3);
    EXPECT_EQ(x.value(0.3), -1);
    EXPECT_EQ(x.value(2), -1);
}

TEST(AnimatedValue, AnimationsThatCannotRunJump)
{
    for (const AnimationSpec timing :
         {AnimationSpec::easeIn(0), AnimationSpec::easeOut(-1), AnimationSpec::easeInOut(std::nan("")),
          AnimationSpec::spring(0, 1), AnimationSpec::spring(0.5, -1)}) {
        AnimatedValue x(3);
        Motion::with(timing, [&] { x.set(8, 1.0); });
        EXPECT_EQ(x.value(1.0), 8);
        EXPECT_FALSE(x.isMoving(1.0));
    }
}

TEST(AnimatedValue, SettingTheSameTargetAgainLeavesTheMotionAlone)
{
    AnimatedValue x(0);
    x.set(10, AnimationSpec::easeInOut(1), 0);
    x.set(10, AnimationSpec::spring(0.3, 0.5), 0.5);
    x.set(10, AnimationSpec::none(), 0.6);
    EXPECT_NEAR(x.value(0.75), 10 * Ease::value(AnimationSpec::Kind::easeInOut, 0.75), 1e-12);
    EXPECT_EQ(x.restTime(), 1);
}

TEST(AnimatedValue, AChangeAfterADelayedOneBeganStartsFromItsCourse)
{
    AnimatedValue x(0);
    x.set(10, Animation(AnimationSpec::easeIn(0.5), 0.2), 0);
    const AnimatedValue::State shown = x.state(0.5);
    EXPECT_GT(shown.value, 0);
    x.set(0, AnimationSpec::spring(0.4, 1), 0.5);
    EXPECT_EQ(x.state(0.5), shown);
    EXPECT_EQ(x.value(x.restTime()), 0);
}

TEST(AnimatedValue, ACurveRestsExactlyOnItsTargetFromItsRestTimeOn)
{
    // Starts and durations whose difference rounds below the duration: 2.15 − 2 < 0.15 in doubles.
    struct Case {
        AnimationSpec timing;
        double start;
    };
    const Case cases[] = {{AnimationSpec::easeOut(0.15), 2.0},
                          {AnimationSpec::easeInOut(0.3), 5.0},
                          {AnimationSpec::easeIn(0.36), 978307200.7}};
    for (const Case &c : cases) {
        AnimatedValue value(0);
        value.set(1, Animation(c.timing), c.start);
        EXPECT_EQ(value.value(value.restTime()), 1) << c.start;
        EXPECT_FALSE(value.isMoving(value.restTime()));
    }
}

// A spring too: on today's clock (seconds since 2001, about 8e8) start + settle time rounds, and at
// its rest time the value must still be exactly on its target, or the last frame shows it short.
TEST(AnimatedValue, ASpringRestsExactlyOnItsTargetAtItsRestTimeOnLargeClocks)
{
    for (const AnimationSpec timing : {AnimationSpec::spring(0.35, 0.8), AnimationSpec::spring(0.42, 0.8)}) {
        for (double start = 760000000; start < 760000001; start += 0.0137) {
            AnimatedValue x(0);
            x.set(1, timing, start);
            EXPECT_EQ(x.value(x.restTime()), 1) << start;
            EXPECT_FALSE(x.isMoving(x.restTime()));
        }
    }
}
