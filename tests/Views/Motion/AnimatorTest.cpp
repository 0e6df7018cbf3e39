/*
 * Drives an animator by a clock moved by hand, so that values and frame counts follow from
 * arithmetic instead of real time. A change inside Motion::with starts a motion and sets the clock
 * ticking; frames call back into the test until the motion rests. A presence, which keeps its own
 * motion, can borrow those frames.
 */
#include "Views/Motion/Animator.h"

#include "Views/Motion/Transition.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(Animator, TakesFramesOnlyWhileAValueMovesAndEndsOnTheTarget)
{
    ManualFrameClock clock(100);
    AnimatedValue x(0);
    std::vector<double> shown;
    Animator animator(clock, [&] { shown.push_back(animator.value(x)); });

    animator.set(x, 30); // outside a transaction: at once, no frames
    EXPECT_EQ(animator.value(x), 30);
    EXPECT_FALSE(clock.isTicking());

    // The overshoot is about 12.6 % of the way from 30 to 0, so the lowest value is near −3.8,
    // well under the −1 checked last.
    Motion::with(AnimationSpec::spring(0.55, 0.55), [&] { animator.set(x, 0); });
    EXPECT_TRUE(animator.isRunning());
    clock.advance(0.2);
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.back(), 30);
    clock.advance(3);
    EXPECT_FALSE(animator.isRunning());
    EXPECT_FALSE(clock.isTicking()); // idle again: no wake-ups
    EXPECT_EQ(shown.back(), 0);      // the last frame shows the target exactly
    const size_t frames = shown.size();
    clock.advance(1);
    EXPECT_EQ(shown.size(), frames);
    // Under-damped: it went past the target on the way.
    EXPECT_LT(*std::min_element(shown.begin(), shown.end()), -1);
}

TEST(Animator, AChangeInMidFlightStartsFromWhatIsShown)
{
    ManualFrameClock clock(0);
    AnimatedValue x(0);
    Animator animator(clock, nullptr);
    Motion::with(AnimationSpec::easeInOut(0.3), [&] { animator.set(x, 100); });
    clock.advance(0.15);
    EXPECT_NEAR(animator.value(x), 50, 1e-6);
    // The new curve starts from the 50 on show and counts its 0.5 s from here, ending at 0.65 on
    // the clock.
    Motion::with(AnimationSpec::easeIn(0.5), [&] { animator.set(x, 0); });
    EXPECT_NEAR(animator.value(x), 50, 1e-6);
    clock.advance(0.5);
    EXPECT_EQ(animator.value(x), 0);
    EXPECT_FALSE(clock.isTicking());
}

TEST(Presence, FollowsTheAnimatorToTheEndOfItsTransition)
{
    ManualFrameClock clock(0);
    Presence snow(false);
    int frames = 0;
    Animator animator(clock, [&] { ++frames; });
    Motion::with(AnimationSpec::easeInOut(0.3), [&] { snow.setPresent(true, animator.now()); });
    // The presence was given only a time, so the animator must be told until when to ask for
    // frames.
    animator.follow(snow.restTime());
    clock.advance(1);
    EXPECT_EQ(frames, 18); // 0.3 s of 60 ticks a second
    EXPECT_EQ(snow.amount(animator.now()), 1);
    EXPECT_FALSE(clock.isTicking());
}
