/*
 * Writes timestamped lines to a file from a background queue, so callers do not wait for the disk.
 * The first use opens the file and starts the queue, in state shared by the whole process. Entries
 * are formatted on the calling thread, then queued and written in queue order. Without an open
 * file there is no queue, and pushing or draining does nothing. Entries carry wall time, while
 * durations come from a separate clock that can be replaced.
 */
#include "Support/Journal.h"

#include "Support/SerialQueue.h"

#include <QByteArray>
#include <QDateTime>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<Journal::Clock> fakeClock{nullptr};

void writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // disk full, file gone: the journal stays silent
        // A write may take only part: 10 of 25 bytes leaves 15 for the next pass.
        data += n;
        left -= n;
    }
}

// The journal file and its writer thread. Never destroyed: threads may journal until the very end.
struct State {
    int fd = -1;
    std::unique_ptr<SerialQueue> writer;

    State()
    {
        const QByteArray path = qgetenv("HOLLYQUILL_JOURNAL");
        if (path.isEmpty())
            return;
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        // The mode given to open() only applies to a file it creates, so an existing regular file
        // is narrowed here; a device or pipe keeps its mode.
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
            ::fchmod(fd, 0600);
        writer = std::make_unique<SerialQueue>("hq.journal");
    }

    void push(QByteArray line)
    {
        if (writer)
            writer->post([fd = fd, line = std::move(line)] { writeAll(fd, line); });
    }

    void drain()
    {
        if (writer)
            writer->wait();
    }
};

void drainAtExit();

State &state()
{
    // Initialising a local static is thread-safe, so racing first callers share one State and the
    // exit handler is registered once.
    static State *const s = [] {
        auto *created = new State;
        if (created->fd >= 0)
            std::atexit(drainAtExit);
        return created;
    }();
    return *s;
}

void drainAtExit()
{
    state().drain();
}

} // namespace

bool Journal::isOn()
{
    return state().fd >= 0;
}

double Journal::wallSeconds()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void Journal::write(const QString &message)
{
    write(wallSeconds(), message);
}

void Journal::write(double time, const QString &message)
{
    state().push((QString::number(time, 'f', 3) + QLatin1Char(' ') + message + QLatin1Char('\n')).toUtf8());
}

double Journal::seconds()
{
    if (const Clock fake = fakeClock.load())
        return fake();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Journal::setClock(Clock clock)
{
    fakeClock.store(clock);
}

void Journal::finishTimed(const QString &label, double threshold, double before)
{
    // With before 10.0, a clock at 10.75 and a threshold of 0.5, this journals "label (0.75 s)".
    const double elapsed = seconds() - before;
    if (elapsed >= threshold)
        write(label + QStringLiteral(" (") + QString::number(elapsed, 'f', 2) + QStringLiteral(" s)"));
}

void Journal::flush()
{
    if (isOn())
        state().drain();
}
