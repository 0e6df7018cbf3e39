/*
 * Keeps a clock subscription alive for as long as a view's values move. set stamps the time,
 * starts the motion and passes its rest time to follow, which extends the deadline and subscribes
 * if needed; frame then runs until that deadline.
 */
#include "Views/Motion/Animator.h"

#include <algorithm>
#include <limits>

Animator::Animator(FrameClock &clock, std::function<void()> frame)
    : m_clock(&clock), m_frame(std::move(frame)), m_time(clock.now()),
      m_until(-std::numeric_limits<double>::infinity())
{}

double Animator::now() const
{
    // While running, values read between two ticks share the last frame's time, so they belong to
    // the same picture.
    if (isRunning() || !m_clock)
        return m_time;
    return m_clock->now();
}

void Animator::set(AnimatedValue &value, double target)
{
    set(value, target, Motion::currentAnimation());
}

void Animator::set(AnimatedValue &value, double target, const Motion::Animation &animation)
{
    if (m_clock)
        m_time = m_clock->now();
    value.set(target, animation, m_time);
    follow(value.restTime());
}

void Animator::follow(double restTime)
{
    if (m_clock && !isRunning())
        m_time = m_clock->now();
    if (!(restTime > m_time))
        return;
    m_until = std::max(m_until, restTime);
    if (!isRunning() && m_clock)
        m_subscription = m_clock->subscribe(0, [this](double time) { frame(time); });
}

void Animator::frame(double time)
{
    m_time = time;
    // Resetting before m_frame matters: a motion started inside the callback then makes a
    // subscription of its own instead of having it dropped afterwards.
    if (time >= m_until)
        m_subscription.reset(); // everything rests: this is the last frame
    if (m_frame)
        m_frame();
}
