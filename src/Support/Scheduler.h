#pragma once

#include <QObject>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

// Runs work once after a delay on the thread that owns the scheduler. Timed sequences take one,
// so that tests can advance time instead of sleeping.
class Scheduler {
public:
    using Ticket = quint64; // never 0; 0 stands for "nothing pending"
    using Duration = std::chrono::milliseconds;

    virtual ~Scheduler() = default;

    // Runs work once, delay from now. The ticket cancels it.
    virtual Ticket schedule(Duration delay, std::function<void()> work,
                            Qt::TimerType type = Qt::CoarseTimer) = 0;
    // Drops pending work; a ticket that already ran, was cancelled or is 0 is ignored.
    virtual void cancel(Ticket ticket) = 0;
};

// The real one, on Qt timers of the owning thread's event loop.
class TimerScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit TimerScheduler(QObject *parent = nullptr);
    ~TimerScheduler() override;

    Ticket schedule(Duration delay, std::function<void()> work,
                    Qt::TimerType type = Qt::CoarseTimer) override;
    void cancel(Ticket ticket) override;

    // Work scheduled and neither run nor cancelled.
    int pendingCount() const { return int(m_byTimer.size()); }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct Task {
        Ticket ticket;
        std::function<void()> work;
    };
    Ticket m_last = 0;
    std::unordered_map<int, Task> m_byTimer;
    std::unordered_map<Ticket, int> m_timerOf;
};

// Time stands still until advance(); tasks then run in due order with now() at their due time.
class ManualScheduler final : public Scheduler {
public:
    struct Pending {
        Ticket ticket;
        Duration due;
        Qt::TimerType type;
    };

    Ticket schedule(Duration delay, std::function<void()> work,
                    Qt::TimerType type = Qt::CoarseTimer) override;
    void cancel(Ticket ticket) override;

    // Moves time forward, running every task that falls due on the way, also those scheduled by
    // tasks run meanwhile; equal due times run in scheduling order.
    void advance(Duration by);
    Duration now() const { return m_now; }
    // Pending tasks, earliest first.
    std::vector<Pending> pending() const;

private:
    struct Task {
        Pending when;
        std::function<void()> work;
    };
    Duration m_now{0};
    Ticket m_last = 0;
    // By (due, ticket): tickets grow, so equal due times keep their scheduling order.
    std::map<std::pair<Duration, Ticket>, Task> m_tasks;
};
