#pragma once

#include <QObject>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <optional>

class Application;
class Services;

// Moments of a session played on the whole application offscreen, measured from the event loop.
namespace BenchSession {

// A private home, folders and scratch folder for the whole run: set before the application object exists.
extern const bool privateHome;

struct Figures {
    double doneMs = 0;
    double stallMs = 0;
};

// Runs start from the event loop, then turns the loop until done() holds (or a minute passed);
// a 5 ms timer measures the longest gap between two of its ticks meanwhile.
Figures play(const std::function<void()> &start, const std::function<bool()> &done);

// Counts the paint events of the sheet's view, so that a moment can wait for the frame showing it.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override;
};

// The moment's figures as counters and on standard output; longest takes its stall.
void report(benchmark::State &state, const char *name, const Figures &figures, double &longest);

// Waits for the open list to be id, with no busy card, every gift shown with its picture, and one
// more frame painted.
// The list of that id (none: the list the launch opens on, once it arrived) shown with every gift, and a
// frame painted since.
std::function<bool()> shownWhole(Application &app, const PaintCounter &painted, const std::optional<QUuid> &id);

// The application made and launched on the open list of services: Application()'s own time, the launch
// steps', then every gift shown (from before Application()), with the longest stall once the window
// exists and the memory the process holds then; then the sheet settling after its entrance.
std::unique_ptr<Application> launch(benchmark::State &state, Services &services, PaintCounter &painted,
                                    double &longest);

// The process's resident memory now and at its peak, in MB.
double residentMB();
double peakResidentMB();

} // namespace BenchSession
