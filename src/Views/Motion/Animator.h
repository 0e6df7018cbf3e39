#pragma once

#include "Views/Motion/AnimatedValue.h"
#include "Views/Motion/FrameClock.h"

#include <QPointer>
#include <functional>

// Drives the animated values of one view: it keeps the time they are shown at and, while any of them
// moves, takes every tick of the clock and runs `frame` (a repaint, a geometry update) at each; once
// they all rest it lets the clock go idle.
class Animator {
public:
    Animator(FrameClock &clock, std::function<void()> frame);
    Animator(const Animator &) = delete;
    Animator &operator=(const Animator &) = delete;

    // The time to show values at: the last frame's while running, else the clock's present time.
    double now() const;
    // Sets value to target inside the current transaction (AnimatedValue::set at the clock's present
    // time) and keeps frames coming until it rests.
    void set(AnimatedValue &value, double target);
    void set(AnimatedValue &value, double target, const Motion::Animation &animation);
    double value(const AnimatedValue &value) const { return value.value(now()); }

    // Keeps frames coming until `restTime` (for values set directly, such as presences).
    void follow(double restTime);
    bool isRunning() const { return m_subscription.isActive(); }

private:
    void frame(double time);

    QPointer<FrameClock> m_clock;
    std::function<void()> m_frame;
    double m_time;
    double m_until;
    FrameClock::Subscription m_subscription;
};
