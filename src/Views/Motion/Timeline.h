#pragma once

#include "Views/Motion/FrameClock.h"

#include <QPointer>
#include <functional>

// The times one drawing paints with: the clock's frame times, at most every minimum interval, while
// running. While paused there are no frames and no ticks, and time() keeps the last frame's time, so
// any repaint meanwhile (hover, a store change) paints the very same picture.
class Timeline {
public:
    // Starts at the clock's present time; `frame` runs after each new time (typically a repaint).
    Timeline(FrameClock &clock, double minimumInterval, std::function<void()> frame, bool paused = false);
    Timeline(const Timeline &) = delete;
    Timeline &operator=(const Timeline &) = delete;

    double time() const { return m_time; }
    bool isPaused() const { return m_paused; }
    // Pausing freezes time(); resuming takes the clock's present time at once and runs the frame.
    void setPaused(bool paused);
    double minimumInterval() const { return m_interval; }
    void setMinimumInterval(double seconds);

private:
    void subscribe();

    QPointer<FrameClock> m_clock;
    double m_interval;
    std::function<void()> m_frame;
    bool m_paused;
    double m_time;
    FrameClock::Subscription m_subscription;
};
