/*
 * Two ways to run work once after a delay: one on Qt timers, one on a clock that moves only when
 * told to. Both number their tickets upwards from 1 and treat a negative delay as zero. Both also
 * take a task out of their tables before running it, so the work may freely schedule or cancel,
 * even with its own ticket.
 */
#include "Support/Scheduler.h"

#include <QTimerEvent>
#include <algorithm>
#include <utility>

// ---- TimerScheduler ------------------------------------------------------------------------------

TimerScheduler::TimerScheduler(QObject *parent) : QObject(parent) {}

TimerScheduler::~TimerScheduler() = default; // QObject kills its timers

Scheduler::Ticket TimerScheduler::schedule(Duration delay, std::function<void()> work, Qt::TimerType type)
{
    // Qt returns 0 when it cannot start a timer; the caller then gets ticket 0 and nothing is
    // recorded.
    const int timer = startTimer(std::max(delay, Duration(0)), type);
    if (timer == 0)
        return 0;
    const Ticket ticket = ++m_last;
    // The two maps mirror each other, one for the timer event and one for cancel(); an entry must
    // enter and leave both together.
    m_byTimer.emplace(timer, Task{ticket, std::move(work)});
    m_timerOf.emplace(ticket, timer);
    return ticket;
}

void TimerScheduler::cancel(Ticket ticket)
{
    const auto found = m_timerOf.find(ticket);
    if (found == m_timerOf.end())
        return;
    killTimer(found->second);
    m_byTimer.erase(found->second);
    m_timerOf.erase(found);
}

void TimerScheduler::timerEvent(QTimerEvent *event)
{
    const auto found = m_byTimer.find(event->timerId());
    if (found == m_byTimer.end()) {
        QObject::timerEvent(event);
        return;
    }
    // Qt timers repeat, so this one is stopped at its first shot.
    killTimer(found->first);
    std::function<void()> work = std::move(found->second.work);
    m_timerOf.erase(found->second.ticket);
    m_byTimer.erase(found);
    work();
}

// ---- ManualScheduler -----------------------------------------------------------------------------

Scheduler::Ticket ManualScheduler::schedule(Duration delay, std::function<void()> work, Qt::TimerType type)
{
    const Ticket ticket = ++m_last;
    const Duration due = m_now + std::max(delay, Duration(0));
    m_tasks.emplace(std::pair(due, ticket), Task{Pending{ticket, due, type}, std::move(work)});
    return ticket;
}

void ManualScheduler::cancel(Ticket ticket)
{
    // The map is ordered by due time first, so finding a ticket means scanning it all.
    std::erase_if(m_tasks, [ticket](const auto &entry) { return entry.first.second == ticket; });
}

void ManualScheduler::advance(Duration by)
{
    // From 100 ms, advance(50) aims at 150. A task due at 120 that schedules another 20 ms later
    // sees it run at 140; one 40 ms later, due at 160, stays pending.
    const Duration target = m_now + std::max(by, Duration(0));
    while (!m_tasks.empty() && m_tasks.begin()->first.first <= target) {
        auto first = m_tasks.begin();
        m_now = first->first.first;
        std::function<void()> work = std::move(first->second.work);
        m_tasks.erase(first);
        work();
    }
    m_now = target;
}

std::vector<ManualScheduler::Pending> ManualScheduler::pending() const
{
    std::vector<Pending> result;
    result.reserve(m_tasks.size());
    for (const auto &entry : m_tasks)
        result.push_back(entry.second.when);
    return result;
}
