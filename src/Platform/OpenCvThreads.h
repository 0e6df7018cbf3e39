#pragma once

class QThreadPool;

// Where OpenCV runs its parallel loops: on the thread that calls it, unless that thread lends a pool for a
// while; then the loop's stripes are shared between that pool's free threads and the caller. OpenCV's own
// pool is never started, and Qt's global pool, which the GUI thread's painting waits for, is never used.
namespace OpenCvThreads {

// Installs this rule, once per process, before OpenCV runs anything; safe to call from any thread.
void install();

// While it lives, parallel loops started on this thread also run on pool's free threads (none without one).
class Lend final {
public:
    explicit Lend(QThreadPool *pool);
    ~Lend();
    Lend(const Lend &) = delete;
    Lend &operator=(const Lend &) = delete;

private:
    QThreadPool *m_previous;
};

} // namespace OpenCvThreads
