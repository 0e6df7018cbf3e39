#pragma once

#include "Views/Motion/Spring.h"
#include "Views/Motion/Transaction.h"

#include <optional>

// One presented value of a view: it rests on its target or moves towards it along an animation. Pure:
// the caller gives the time (seconds on one steady scale; the views use their FrameClock's).
class AnimatedValue {
public:
    using State = SpringMotion::State;

    explicit AnimatedValue(double value = 0);

    // Moves to target along the current transaction's animation, starting from what is shown at now;
    // outside any transaction the value is the target at once. Setting the target it already has
    // changes nothing.
    void set(double target, double now);
    // Same along animation. A spring starts from the shown value and velocity, so a change in mid-flight
    // bends the motion without a jump; a curve starts from the shown value. A delayed change leaves the
    // value on its present course until the delay is over. No animation, or one without a positive
    // finite response or duration, jumps.
    void set(double target, const Motion::Animation &animation, double now);
    // The value at once, without any motion.
    void jump(double value);

    double target() const;
    State state(double now) const;
    double value(double now) const { return state(now).value; }
    double velocity(double now) const { return state(now).velocity; }
    // From when on the value rests exactly on its target; infinite for a spring without damping.
    double restTime() const;
    bool isMoving(double now) const { return now < restTime(); }

private:
    // From `start` on, the course to `to`: at rest, along a spring, or along a curve.
    struct Segment {
        AnimationSpec timing;
        double start = 0;
        double to = 0;
        double from = 0; // curves
        std::optional<SpringMotion> spring;

        State at(double t) const;
        double end() const;
    };

    static Segment make(const AnimationSpec &timing, double start, State origin, double target);
    const Segment &segmentAt(double now) const;

    Segment m_current;
    std::optional<Segment> m_next; // a delayed change, not begun yet
};
