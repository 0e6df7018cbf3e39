#pragma once

#include <QDateTime>
#include <atomic>

// The current date and time, injectable so that timed rules can be tested.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// The system's clock.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
};

// A clock that stands still until it is set or advanced; safe to read from any thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(const QDateTime &start) : msecs_(start.toMSecsSinceEpoch()) {}
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(msecs_.load(), Qt::UTC); }
    void set(const QDateTime &time) { msecs_.store(time.toMSecsSinceEpoch()); }
    void advance(qint64 seconds) { msecs_.fetch_add(seconds * 1000); }

private:
    std::atomic<qint64> msecs_;
};
