#pragma once

#include <QString>
#include <type_traits>
#include <utility>

// Optional diagnostic log, switched on by HOLLYQUILL_JOURNAL. Off, every call costs one test.
// Entries are written in call order by a thread of the journal's own.
class Journal final {
public:
    // Journals message() when on; message is never evaluated when off. The entry carries the time of
    // the call, read before the message is built.
    template <typename F> static void note(F &&message)
    {
        if (!isOn())
            return;
        const double now = wallSeconds();
        write(now, QString(std::forward<F>(message)()));
    }

    // Journals a line already built (a callback's argument).
    static void line(const QString &text)
    {
        note([&text] { return text; });
    }

    // Runs step and journals "label (x.xx s)" when it took at least threshold seconds.
    template <typename F> static decltype(auto) timed(const QString &label, double threshold, F &&step)
    {
        if (!isOn())
            return std::forward<F>(step)();
        struct Done {
            const QString &label;
            double threshold;
            double before;
            ~Done() { Journal::finishTimed(label, threshold, before); }
        } done{label, threshold, seconds()};
        return std::forward<F>(step)();
    }

    static bool isOn();

    // Waits until every queued entry is in the file.
    static void flush();

    // Monotonic seconds read by timed() and the watchdog; tests put a fake in (nullptr restores).
    using Clock = double (*)();
    static void setClock(Clock clock);
    static double seconds();

private:
    static double wallSeconds();
    static void write(const QString &message);
    static void write(double time, const QString &message);
    static void finishTimed(const QString &label, double threshold, double before);
};
