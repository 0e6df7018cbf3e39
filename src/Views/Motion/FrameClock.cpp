/*
 * Hands out frames to subscribers, each at its own minimum interval, and runs its source of ticks
 * only while someone is subscribed. A Subscription owns its place by id and gives it up when reset
 * or destroyed. tick decides who is due, and nextDue tells the timer-driven clock how long it may
 * sleep. The manual clock drives the same tick from advance, with time that moves only on request.
 */
#include "Views/Motion/FrameClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Times closer than this count as equal (the reference-date seconds of today carry about 1e-7).
constexpr double slack = 1e-6;

} // namespace

// ---- Subscription --------------------------------------------------------------------------------

FrameClock::Subscription::Subscription(Subscription &&other) noexcept
    : m_clock(other.m_clock), m_id(other.m_id)
{
    // The emptied source must no longer name the subscriber, or its destructor would end the
    // subscription that was just moved.
    other.m_clock.clear();
    other.m_id = 0;
}

FrameClock::Subscription &FrameClock::Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        // The subscription held so far ends first; overwriting its id would leave a subscriber
        // that nobody could remove.
        reset();
        m_clock = other.m_clock;
        m_id = other.m_id;
        other.m_clock.clear();
        other.m_id = 0;
    }
    return *this;
}

FrameClock::Subscription::~Subscription()
{
    reset();
}

void FrameClock::Subscription::reset()
{
    if (m_clock)
        m_clock->unsubscribe(m_id);
    m_clock.clear();
    m_id = 0;
}

bool FrameClock::Subscription::isActive() const
{
    // Both are needed: the clock may be gone, or it may no longer hold this id.
    return m_clock && m_clock->m_subscribers.contains(m_id);
}

void FrameClock::Subscription::setMinimumInterval(double seconds)
{
    if (m_clock)
        m_clock->setInterval(m_id, seconds);
}

// ---- FrameClock ----------------------------------------------------------------------------------

FrameClock::~FrameClock() = default;

FrameClock::Subscription FrameClock::subscribe(double minimumInterval, Frame frame)
{
    const quint64 id = ++m_last;
    Subscriber subscriber;
    subscriber.frame = std::make_shared<const Frame>(std::move(frame));
    m_subscribers.emplace(id, std::move(subscriber));
    // The due time is set before ticking starts. If the clock already ticks, this also lets it
    // wake earlier for the newcomer.
    setInterval(id, minimumInterval);
    updateTicking();
    return Subscription(this, id);
}

double FrameClock::nextDue() const
{
    double first = std::numeric_limits<double>::infinity();
    // An interval of 0 means each tick, whatever the stored due time, hence minus infinity. With
    // no subscribers the result stays at plus infinity.
    for (const auto &entry : m_subscribers)
        first = std::min(first, entry.second.interval > 0 ? entry.second.due : -std::numeric_limits<double>::infinity());
    return first;
}

void FrameClock::tick(double time)
{
    // Frames may subscribe or unsubscribe while they run, which would upset a loop over the map
    // itself. A subscriber added during this tick waits for the next one.
    std::vector<quint64> ids;
    ids.reserve(m_subscribers.size());
    for (const auto &entry : m_subscribers)
        ids.push_back(entry.first);
    for (const quint64 id : ids) {
        const auto found = m_subscribers.find(id);
        if (found == m_subscribers.end())
            continue; // gone during an earlier frame of this tick
        Subscriber &subscriber = found->second;
        if (time + slack < subscriber.due)
            continue;
        // Dues step by the interval so that the rate holds on average between coarser ticks; after a
        // whole interval missed they start again from this frame.
        subscriber.due += subscriber.interval;
        // With an interval of 0.1 and a due time of 10.00, a tick at 10.01 gives 10.10, while a
        // tick at 10.25 finds 10.10 already past and gives 10.35. A first due time of minus
        // infinity also ends up one interval from now.
        if (subscriber.due <= time)
            subscriber.due = time + subscriber.interval;
        const std::shared_ptr<const Frame> frame = subscriber.frame; // it may go while its frame runs
        (*frame)(time);
    }
}

void FrameClock::unsubscribe(quint64 id)
{
    if (m_subscribers.erase(id) > 0)
        updateTicking();
}

void FrameClock::setInterval(quint64 id, double seconds)
{
    const auto found = m_subscribers.find(id);
    if (found == m_subscribers.end())
        return;
    Subscriber &subscriber = found->second;
    const double interval = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    // The shift keeps the last frame as the base: going from 1 s to 0.25 s moves a due time of
    // 20.00 to 19.25.
    if (std::isfinite(subscriber.due))
        subscriber.due += interval - subscriber.interval; // the next frame keeps to the new interval
    else
        subscriber.due = -std::numeric_limits<double>::infinity(); // the first tick always counts
    subscriber.interval = interval;
    if (m_ticking)
        duesChanged();
}

void FrameClock::updateTicking()
{
    const bool wanted = !m_subscribers.empty();
    // Starting and stopping happen only when the first subscriber comes or the last one goes.
    if (wanted == m_ticking)
        return;
    m_ticking = wanted;
    if (wanted)
        startTicking();
    else
        stopTicking();
}

// ---- TimerFrameClock -----------------------------------------------------------------------------

TimerFrameClock::TimerFrameClock(QObject *parent) : FrameClock(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        tick(now());
        // The timer is single-shot and must be started again after each tick. A frame may have
        // ended the last subscription, or restarted the timer by subscribing anew, and in both
        // cases it is left alone.
        if (isTicking() && !m_timer.isActive())
            m_timer.start(tickDelay(now(), nextDue()));
    });
}

int TimerFrameClock::tickDelay(double now, double due)
{
    if (!(due > now))
        return tickMilliseconds;
    // Rounding up avoids waking just before the due time: 12.4 ms becomes 13. The upper bound also
    // turns an infinite due time into a wait of 1000 ms.
    const double milliseconds = std::ceil((due - now) * 1000);
    return int(std::clamp(milliseconds, 1.0, 1000.0));
}

void TimerFrameClock::duesChanged()
{
    const int delay = tickDelay(now(), nextDue());
    // A running wait is only ever shortened. During a tick the timer is inactive, and the timeout
    // handler picks the delay afterwards.
    if (m_timer.isActive() && m_timer.remainingTime() > delay)
        m_timer.start(delay);
}

double TimerFrameClock::now() const
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return referenceSeconds(std::chrono::duration<double>(sinceEpoch).count());
}

void TimerFrameClock::startTicking()
{
    m_timer.start(tickMilliseconds);
}

void TimerFrameClock::stopTicking()
{
    m_timer.stop();
}

// ---- ManualFrameClock ----------------------------------------------------------------------------

ManualFrameClock::ManualFrameClock(double start, QObject *parent) : FrameClock(parent), m_now(start) {}

void ManualFrameClock::advance(double seconds, double step)
{
    if (!(seconds > 0))
        return;
    const double start = m_now;
    // The small subtraction keeps a quotient that rounding left just above a whole number from
    // adding a step. Advancing 0.25 by 0.1 gives 2.5, so three equal steps of about 0.083.
    const double count = step > 0 ? std::ceil(seconds / step - 1e-9) : 1;
    const int steps = int(std::clamp(count, 1.0, 1e7));
    for (int i = 1; i <= steps; ++i) {
        // Each time is computed from the start so that rounding errors do not pile up, and the
        // last one is start + seconds itself.
        m_now = i == steps ? start + seconds : start + seconds * i / steps;
        // Checked at each step, since a frame may end the last subscription; the time still
        // advances to the end.
        if (isTicking())
            tick(m_now);
    }
}
