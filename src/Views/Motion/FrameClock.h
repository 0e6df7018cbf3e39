#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>
#include <functional>
#include <limits>
#include <map>
#include <memory>

// The frames of everything that moves by itself. It ticks only while something subscribes, and gives
// times in seconds since the platform's reference date, 1 January 2001 00:00 UTC. Each subscriber
// gets frames at most every minimum interval of its own. GUI thread only.
class FrameClock : public QObject {
    Q_OBJECT

public:
    using Frame = std::function<void(double time)>;

    // Seconds between the Unix epoch and the reference date.
    static constexpr double referenceDateOffset = 978307200.0;
    // Seconds since the reference date of a time given in seconds since the Unix epoch.
    static constexpr double referenceSeconds(double unixSeconds) { return unixSeconds - referenceDateOffset; }

    // Frames for as long as it lives (or until reset()); moves along, and ends with the clock.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription &&other) noexcept;
        Subscription &operator=(Subscription &&other) noexcept;
        ~Subscription();

        void reset();
        bool isActive() const;
        // Frames from now on come at most every `seconds`; 0 takes every tick.
        void setMinimumInterval(double seconds);

    private:
        friend class FrameClock;
        Subscription(FrameClock *clock, quint64 id) : m_clock(clock), m_id(id) {}
        QPointer<FrameClock> m_clock;
        quint64 m_id = 0;
    };

    using QObject::QObject;
    ~FrameClock() override;

    // Calls frame with a tick's time, one frame per minimumInterval: the first tick after subscribing
    // counts, then a frame falls due every minimumInterval and the first tick at or after its due time
    // takes it. The rate holds even where ticks do not divide the interval (1/30 s on 16 ms ticks gives
    // 30 frames a second, mostly 32 ms apart); after a whole interval missed, dues start again from
    // the frame. The clock starts ticking if it was idle. A frame may subscribe and unsubscribe, itself
    // included.
    [[nodiscard]] Subscription subscribe(double minimumInterval, Frame frame);

    // The time now.
    virtual double now() const = 0;
    int subscriberCount() const { return int(m_subscribers.size()); }
    // Whether ticks are running: exactly while someone subscribes.
    bool isTicking() const { return m_ticking; }
    // The earliest time a subscriber's next frame falls due: −∞ for one that takes every tick or has
    // yet to get its first frame, +∞ with none.
    double nextDue() const;

protected:
    virtual void startTicking() = 0;
    virtual void stopTicking() = 0;
    // A subscriber came or changed its interval while ticking: its next frame may fall due sooner.
    virtual void duesChanged() {}
    // One tick at `time`: every subscriber that is due gets its frame.
    void tick(double time);

private:
    struct Subscriber {
        double interval = 0;
        double due = -std::numeric_limits<double>::infinity(); // the earliest time of its next frame
        std::shared_ptr<const Frame> frame;
    };

    void unsubscribe(quint64 id);
    void setInterval(quint64 id, double seconds);
    void updateTicking();

    std::map<quint64, Subscriber> m_subscribers;
    quint64 m_last = 0;
    bool m_ticking = false;
};

// The real clock: a precise timer every 16 ms, and the system's time. While every subscriber waits
// for a later frame (the snow alone, 30 a second), the timer sleeps until the first of them is due
// instead of waking for nobody.
class TimerFrameClock final : public FrameClock {
    Q_OBJECT

public:
    static constexpr int tickMilliseconds = 16;

    explicit TimerFrameClock(QObject *parent = nullptr);

    double now() const override;
    // Whether its timer is running; tests check that it does not while idle.
    bool timerActive() const { return m_timer.isActive(); }
    // Milliseconds from `now` to the next tick for a first frame due at `due`: a tick's length when
    // one is due already, else up to the due time (at least 1 ms, at most a second).
    static int tickDelay(double now, double due);

protected:
    void startTicking() override;
    void stopTicking() override;
    void duesChanged() override;

private:
    QTimer m_timer;
};

// A clock for tests: time stands still until it is set or advanced, and ticks come only from advance().
class ManualFrameClock final : public FrameClock {
    Q_OBJECT

public:
    explicit ManualFrameClock(double start = 0, QObject *parent = nullptr);

    double now() const override { return m_now; }
    // Moves time on without a tick.
    void setTime(double time) { m_now = time; }
    // Moves time forward by `seconds` in steps of at most `step`, ticking at the end of each step while
    // anyone subscribes (as the real timer would).
    void advance(double seconds, double step = 1.0 / 60);

protected:
    void startTicking() override {}
    void stopTicking() override {}

private:
    double m_now;
};
