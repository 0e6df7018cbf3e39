/*
 * Passes a clock's frame times on to one drawing: each frame stores its time first and then runs
 * the callback, which can therefore read it through time().
 */
#include "Views/Motion/Timeline.h"

Timeline::Timeline(FrameClock &clock, double minimumInterval, std::function<void()> frame, bool paused)
    : m_clock(&clock), m_interval(minimumInterval), m_frame(std::move(frame)), m_paused(paused),
      m_time(clock.now())
{
    if (!m_paused)
        subscribe();
}

void Timeline::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused) {
        m_subscription.reset();
        return;
    }
    // The time is taken before the callback runs, so the first picture after a pause does not show
    // the frozen time.
    if (m_clock)
        m_time = m_clock->now();
    subscribe();
    if (m_frame)
        m_frame();
}

void Timeline::setMinimumInterval(double seconds)
{
    m_interval = seconds;
    m_subscription.setMinimumInterval(seconds);
}

void Timeline::subscribe()
{
    if (!m_clock)
        return;
    m_subscription = m_clock->subscribe(m_interval, [this](double time) {
        m_time = time;
        if (m_frame)
            m_frame();
    });
}
