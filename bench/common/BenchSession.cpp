/*
 * Runs the application in private temporary folders and times moments of it from the event loop.
 * The environment is replaced during static initialisation, so that settings and caches read later
 * land in the session's own folders. launch makes the application, puts a PaintCounter on its view
 * and gives play the condition from shownWhole; play turns the loop until it holds and answers the
 * Figures, which report writes out. The caller's longest stall is passed by reference through
 * these steps and only ever grows.
 */
#include "BenchSession.h"

#include "Model/ListKeeper.h"

#include "App/Application.h"
#include "App/SheetApp.h"
#include "App/SheetWindow.h"
#include "Model/ListStore.h"
#include "Views/Sheet/SheetScene.h"

#include <QElapsedTimer>
#include <QGraphicsObject>
#include <QGraphicsView>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace BenchSession {

namespace {
// Kept at namespace scope because an exit handler takes no arguments.
std::string sessionRoot;

// The session's folders hold a sheet's photographs: gone with the process.
void removeSessionRoot()
{
    // The overload with an error code keeps a failed removal from throwing out of an exit handler,
    // which would terminate the process.
    std::error_code ignored;
    std::filesystem::remove_all(sessionRoot, ignored);
}
} // namespace

const bool privateHome = [] {
    // mkdtemp writes over the six X in place, hence the writable string. If it fails, the
    // environment is left as it was and privateHome is false.
    std::string root = "/tmp/hollyquill-session-XXXXXX";
    if (!::mkdtemp(root.data()))
        return false;
    sessionRoot = root;
    // Registered after sessionRoot is initialised, so the handler runs before that string is
    // destroyed.
    std::atexit(removeSessionRoot);
    // Mode 0700 matters for the runtime folder above all: the XDG rules ask that only its owner
    // can reach it.
    for (const char *name : {"home", "config", "data", "cache", "runtime", "tmp", "dossier"})
        ::mkdir((root + "/" + name).c_str(), 0700);
    ::setenv("HOME", (root + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    ::setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    ::setenv("HOLLYQUILL_DOSSIER", (root + "/dossier").c_str(), 1);
    // Values inherited from the calling shell would otherwise change what is measured from one
    // machine to the next.
    for (const char *name :
         {"HOLLYQUILL_JOURNAL", "HOLLYQUILL_NUAGE", "HOLLYQUILL_DEMO", "HOLLYQUILL_POSITIONS"})
        ::unsetenv(name);
    return true;
}();

Figures play(const std::function<void()> &start, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    // Zero stands for the start of the clock, so a block before the first tick counts as a gap
    // too.
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // The interval is also the floor of the figure: a loop that is never blocked still shows a
    // stall of about 5 ms.
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    QEventLoop loop;
    double doneMs = -1;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, [&] {
        // The minute is only looked at between events. A moment that never finishes ends here as
        // well, with a doneMs of about 60000.
        if (done() || clock.elapsed() > 60000) {
            doneMs = clock.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    clock.start();
    ticker.start();
    check.start();
    // Queued rather than called, so that start runs inside the loop with both timers already going
    // and its own blocking time is seen as a gap.
    QTimer::singleShot(0, [&] { start(); });
    loop.exec();
    const qint64 now = clock.nsecsElapsed();
    // Closes the last gap: if the final tick came at 100 ms and the loop was then blocked until
    // 180 ms, those 80 ms would otherwise be lost.
    longest = std::max(longest, now - lastTick);
    return {doneMs, longest / 1e6};
}

bool PaintCounter::eventFilter(QObject *, QEvent *event)
{
    // The filter sees the event before the viewport handles it; answering false lets the painting
    // go on.
    if (event->type() == QEvent::Paint)
        ++paints;
    return false;
}

void report(benchmark::State &state, const char *name, const Figures &figures, double &longest)
{
    state.counters[std::string(name) + "_done_ms"] = figures.doneMs;
    state.counters[std::string(name) + "_stall_ms"] = figures.stallMs;
    longest = std::max(longest, figures.stallMs);
    std::cout << "  " << name << ": done " << figures.doneMs << " ms, longest stall " << figures.stallMs
              << " ms\n";
}

std::function<bool()> shownWhole(Application &app, const PaintCounter &painted, const std::optional<QUuid> &id)
{
    // The call operator of this lambda is const and std::function may copy it, so the remembered
    // count sits behind a shared pointer. app and painted are held by reference and must outlive
    // the condition.
    return [&app, &painted, id, seenAt = std::make_shared<std::optional<int>>()] {
        const ListStore &store = app.sheet().store();
        const bool shown = id ? store.list().id == *id : app.sheet().keeper().listArrived();
        // Remembers the paint count at the moment everything is in place: seen at 12 paints, the
        // condition holds from the 13th. Once set, the count is not taken again.
        if (!*seenAt && shown && store.busyCount() == 0 && app.sheet().scene().showsEveryGift())
            *seenAt = painted.paints;
        return *seenAt && painted.paints > **seenAt;
    };
}

std::unique_ptr<Application> launch(benchmark::State &state, Services &services, PaintCounter &painted,
                                    double &longest)
{
    QElapsedTimer clock;
    clock.start();
    auto app = std::make_unique<Application>(services);
    const double made = clock.nsecsElapsed() / 1e6;
    app->didFinishLaunching();
    const double launched = clock.nsecsElapsed() / 1e6;
    // Paint events of a graphics view go to its viewport, so a filter on the view itself would
    // miss them.
    app->sheet().window()->findChild<QGraphicsView *>()->viewport()->installEventFilter(&painted);
    const Figures whole = play([] {}, shownWhole(*app, painted, std::nullopt));
    state.counters["application_ms"] = made;
    state.counters["launch_steps_ms"] = launched - made;
    // play starts its own clock at zero, so the time already spent is added: 300 ms launched and
    // 200 ms waited give 500.
    report(state, "launch_whole", {launched + whole.doneMs, whole.stallMs}, longest);
    state.counters["launch_rss_MB"] = residentMB();
    std::cout << "  Application(): " << made << " ms, launch steps " << launched - made << " ms, memory "
              << residentMB() << " MB\n";
    // The sheet's entrance ends before the next moment (a switch paints its looks ahead for the sheet at rest):
    // the page comes to rest (its spring outlasts a fixed wait), then its gifts' looks are painted afresh.
    // Done when the page rests, counted from every gift shown; the stall is the longest of both waits.
    const QGraphicsObject *page = app->sheet().scene().page();
    const Figures rest = play([] {}, [page] { return page->transform().isIdentity() && page->opacity() == 1; });
    QElapsedTimer settling;
    settling.start();
    const Figures looks = play([] {}, [&settling] { return settling.elapsed() > 1200; });
    report(state, "launch_settle", {rest.doneMs, std::max(rest.stallMs, looks.stallMs)}, longest);
    return app;
}


namespace {

double statusMB(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The kernel gives these fields in kB, so 204800 kB comes out as 200 MB. An unreadable file or
    // a field not found gives 0.
    const QRegularExpression line(QString::fromLatin1(field) + QStringLiteral(":\\s+([0-9]+) kB"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(file.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : 0;
}

} // namespace

double residentMB()
{
    return statusMB("VmRSS");
}

double peakResidentMB()
{
    // The peak never falls by itself, so a small benchmark run after a large one in the same
    // process still shows the large one's.
    return statusMB("VmHWM");
}

} // namespace BenchSession
