#pragma once

#include <atomic>
#include <exception>

class QThreadPool;

// Where OpenCV runs its parallel loops: on the thread that calls it, unless that thread lends a pool for a
// while; then the loop's stripes are shared between that pool's free threads and the caller. OpenCV's own
// pool is never started, and Qt's global pool, which the GUI thread's painting waits for, is never used.
namespace OpenCvThreads {

// Installs this rule, once per process, before OpenCV runs anything; safe to call from any thread.
void install();

// What a parallel loop throws on its caller's thread once its stop is set: the work it was part of is
// left unfinished, its results are to be thrown away.
struct Stopped final : std::exception {
    const char *what() const noexcept override { return "stopped"; }
};

// While it lives, parallel loops started on this thread also run on pool's free threads (none without one).
// With a stop, loops come in a few stripes a thread, and once the stop is set a loop leaves its remaining
// stripes undone and throws Stopped; every later loop throws it at once. Only for work whose results may
// be dropped halfway.
class Lend final {
public:
    explicit Lend(QThreadPool *pool, const std::atomic<bool> *stop = nullptr);
    ~Lend();
    Lend(const Lend &) = delete;
    Lend &operator=(const Lend &) = delete;

private:
    QThreadPool *m_previous;
    const std::atomic<bool> *m_previousStop;
};

} // namespace OpenCvThreads
