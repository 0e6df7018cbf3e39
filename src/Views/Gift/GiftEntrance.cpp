/*
 * Plays a gift's entrance as a timed list of steps and sounds. start builds the list from the
 * outline's perimeter, and runNext runs what is due and schedules the next moment, so one timer at
 * a time is pending. The end of the list or cancel stops the run and calls leaveFresh.
 */
#include "Views/Gift/GiftEntrance.h"

#include <algorithm>
#include <cmath>

double GiftEntrance::cutSeconds(double perimeter)
{
    // NaN would pass through clamp and reach the integer conversion in snipCount, which is
    // undefined for it.
    if (std::isnan(perimeter))
        return 1.1;
    // A perimeter of 645 takes 1.5 s; below 473 it stays at 1.1 s, above 903 at 2.1 s.
    return std::clamp(perimeter / 430, 1.1, 2.1);
}

int GiftEntrance::snipCount(double cutSeconds)
{
    // About one snip per 0.19 s: 1.5 s gives 7, 2.1 s gives 11.
    return std::max(4, int(std::floor(std::clamp(cutSeconds, 0.0, 2.1) / 0.19)));
}

GiftEntrance::GiftEntrance(Scheduler &scheduler, Hooks hooks) : m_scheduler(scheduler), m_hooks(std::move(hooks)) {}

GiftEntrance::~GiftEntrance()
{
    // The scheduled callback captures this and must not fire after destruction.
    cancel();
}

void GiftEntrance::start(double perimeter)
{
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    m_cut = cutSeconds(perimeter);
    const int n = snipCount(m_cut);
    const double cutStart = 0.46;

    // Events must be added in time order, since runNext walks the list forward. For a 1.5 s cut:
    // snips from 0.46 s every 0.21 s, fall at 1.96, cutEnds at 2.08, tape at 2.34.
    m_events.push_back({0.04, [this] {
                            step(Step::arrive);
                            play(SheetSound::rustle);
                        }});
    m_events.push_back({cutStart, [this] { step(Step::cut); }});
    for (int k = 0; k < n; ++k)
        m_events.push_back({cutStart + k * m_cut / n, [this] { play(SheetSound::snip); }});
    m_events.push_back({cutStart + m_cut, [this] { step(Step::fall); }});
    m_events.push_back({cutStart + m_cut + 0.12, [this] { step(Step::cutEnds); }});
    m_events.push_back({cutStart + m_cut + 0.38, [this] {
                            step(Step::tape);
                            play(SheetSound::pop);
                        }});
    m_events.push_back({totalSeconds(m_cut), [this] {
                            // Cleared before the hooks run, so a cancel called from one of them
                            // does not call leaveFresh a second time.
                            m_running = false;
                            step(Step::finish);
                            if (m_hooks.leaveFresh)
                                m_hooks.leaveFresh();
                        }});
    m_next = 0;
    m_ticket = m_scheduler.schedule(Scheduler::Duration(std::lround(m_events[0].at * 1000)), [this] { runNext(); },
                                    Qt::PreciseTimer);
}

void GiftEntrance::runNext()
{
    m_ticket = 0;
    // Everything due at the same millisecond runs now, in order.
    const long now = std::lround(m_events[m_next].at * 1000);
    // m_next moves on before the event runs, so a cancel made inside it, which sets m_next to the
    // end, stops the loop and the rescheduling.
    while (m_next < m_events.size() && std::lround(m_events[m_next].at * 1000) == now)
        m_events[m_next++].run();
    if (m_next < m_events.size()) {
        // The difference of two rounded absolute times, so rounding errors do not add up along the
        // list.
        const long delay = std::lround(m_events[m_next].at * 1000) - now;
        m_ticket = m_scheduler.schedule(Scheduler::Duration(delay), [this] { runNext(); }, Qt::PreciseTimer);
    }
}

void GiftEntrance::cancel()
{
    m_scheduler.cancel(m_ticket);
    m_ticket = 0;
    m_next = m_events.size();
    if (!m_running)
        return;
    m_running = false;
    if (m_hooks.leaveFresh)
        m_hooks.leaveFresh();
}

void GiftEntrance::play(SheetSound sound) const
{
    if (m_hooks.play)
        m_hooks.play(sound);
}

void GiftEntrance::step(Step which) const
{
    if (m_hooks.step)
        m_hooks.step(which);
}
