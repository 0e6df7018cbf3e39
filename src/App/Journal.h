#pragma once

#include <QString>
#include <type_traits>
#include <utility>

class QWidget;

// Optional diagnostic log, switched on by HOLLYQUILL_JOURNAL. Off, every call costs one test.
class Journal final {
public:
    // Name of the bool widget property of a view that moves its window on a mouse press; set on the
    // window itself, the window is movable by its background.
    static constexpr const char *movesWindowProperty = "hollyquillDeplaceLaFenetre";

    // Launch line, click trace and watchdog; once, after launching has finished.
    static void start();

    // Journals message() when on; message is never evaluated when off. The entry carries the time of
    // the call, read before the message is built.
    template <typename F> static void note(F &&message)
    {
        if (!isOn())
            return;
        const double now = wallSeconds();
        write(now, QString(std::forward<F>(message)()));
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

    // One entry listing the widget tree under window (and the scene items of its graphics views)
    // down to depth 6.
    static void describeViews(QWidget *window, const QString &label);

    static bool isOn();

    // Waits until every queued entry is in the file.
    static void flush();

    // Monotonic seconds read by timed() and the watchdog; tests put a fake in (nullptr restores).
    using Clock = double (*)();
    static void setClock(Clock clock);

private:
    static double seconds();
    static double wallSeconds();
    static void write(const QString &message);
    static void write(double time, const QString &message);
    static void finishTimed(const QString &label, double threshold, double before);
};
