#pragma once

#include <QString>

#include <chrono>
#include <type_traits>
#include <utility>

class QWidget;

// Optional diagnostic log, switched on by HOLLYQUILL_JOURNAL. Off, every call costs one test.
class Journal final {
public:
    // Launch line, click trace and watchdog; once, after launching has finished.
    static void start();

    // Journals message() when on; message is never evaluated when off.
    template <typename F>
    static void note(F &&message)
    {
        if (!isOn())
            return;
        write(QString(std::forward<F>(message)()));
    }

    // Runs step and journals "label (x.xx s)" when it took at least threshold seconds.
    template <typename F>
    static decltype(auto) timed(const QString &label, double threshold, F &&step)
    {
        if (!isOn())
            return std::forward<F>(step)();
        const auto before = std::chrono::steady_clock::now();
        struct Done {
            const QString &label;
            double threshold;
            std::chrono::steady_clock::time_point before;
            ~Done() { Journal::finishTimed(label, threshold, before); }
        } done{label, threshold, before};
        return std::forward<F>(step)();
    }

    // One entry listing the widget tree under window (and its scene items) down to depth 6.
    static void describeViews(QWidget *window, const QString &label);

    static bool isOn();

    // Waits until every queued entry is in the file.
    static void flush();

private:
    static void write(const QString &message);
    static void finishTimed(const QString &label, double threshold,
                            std::chrono::steady_clock::time_point before);
};
