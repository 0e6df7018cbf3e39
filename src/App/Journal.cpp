/*
 * Appends timestamped lines to the file an environment variable names, and stays off when that is
 * unset or the file will not open. The process shares one State, and write() uses its file without
 * a test, so callers must have seen isOn() return true first.
 */
#include "App/Journal.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QMutex>

#include <cstdlib>
#include <memory>

namespace {

struct State {
    std::unique_ptr<QFile> file;
    QMutex lock;

    State()
    {
        const QByteArray path = qgetenv("HOLLYQUILL_JOURNAL");
        if (path.isEmpty())
            return;
        auto f = std::make_unique<QFile>(QString::fromLocal8Bit(path));
        // Unbuffered hands each line to the system at once, so lines already written survive a
        // crash of the application.
        if (f->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            file = std::move(f);
    }
};

State &state()
{
    // Built on the first call, under C++'s thread-safe initialisation; later changes to the
    // variable have no effect.
    static State s;
    return s;
}

} // namespace

bool Journal::isOn()
{
    return state().file != nullptr;
}

void Journal::start()
{
    note([] { return QStringLiteral("lancement de l'app"); });
}

void Journal::write(const QString &message)
{
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const QByteArray line = (QString::number(now, 'f', 3) + QLatin1Char(' ') + message + QLatin1Char('\n')).toUtf8();
    State &s = state();
    // Keeps lines from different threads whole.
    QMutexLocker locker(&s.lock);
    s.file->write(line);
}

void Journal::finishTimed(const QString &label, double threshold, std::chrono::steady_clock::time_point before)
{
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    if (elapsed >= threshold)
        write(label + QStringLiteral(" (") + QString::number(elapsed, 'f', 2) + QStringLiteral(" s)"));
}

void Journal::describeViews(QWidget *, const QString &) {}

void Journal::flush() {}
