/*
 * Turns SIGTERM, SIGINT and SIGHUP into an orderly exit, and forces the end if the application
 * does not get there. The handler writes the signal's number to two pipes: the event loop reads
 * one and exits, while a watch thread reads the other and starts a grace period. If this object is
 * still alive when the grace is over and no save is running, the thread runs the last words and
 * ends the process. The pipes and handlers belong to the process, so instances share them.
 */
#include "App/QuitSignals.h"

#include "Support/Journal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <memory>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace {

// To the event loop, and to the watch. A 0 byte on the watch's pipe only wakes it.
int pipeEnds[2] = {-1, -1};
// At file scope because a signal handler receives no object. The pipes stay open after the
// destructor and the next instance reuses them.
int watchEnds[2] = {-1, -1};

extern "C" void onSignal(int signal)
{
    // The handler can interrupt code that is about to read errno, so its own writes must not
    // change it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // write() is among the few calls allowed in a signal handler. The pipe does not block, so a
    // full one drops the byte instead of hanging.
    [[maybe_unused]] const ssize_t toLoop = ::write(pipeEnds[1], &byte, 1);
    [[maybe_unused]] const ssize_t toWatch = ::write(watchEnds[1], &byte, 1);
    errno = saved;
}

// These numbers fit in one byte and none is 0, which leaves 0 free as the wake-up value.
constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

// The next byte of the watch's pipe, waiting for it; none once the pipe fails.
std::optional<unsigned char> nextWatchByte()
{
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(watchEnds[0], &byte, 1);
        if (n == 1)
            return byte;
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return std::nullopt;
        // The read end does not block, so an empty pipe gives EAGAIN and the thread sleeps here.
        // poll() is not resumed after a signal even with SA_RESTART, hence the EINTR test.
        pollfd readable{watchEnds[0], POLLIN, 0};
        if (::poll(&readable, 1, -1) < 0 && errno != EINTR)
            return std::nullopt;
    }
}

} // namespace

QuitSignals::QuitSignals(QObject *parent, std::chrono::milliseconds grace) : QObject(parent), m_grace(grace)
{
    // A failure here returns before the handlers are installed, so the signals keep the behaviour
    // they had.
    if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    if (watchEnds[0] < 0 && ::pipe2(watchEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // What an earlier watch left unread is not this one's.
    unsigned char stale = 0;
    while (::read(watchEnds[0], &stale, 1) == 1) {
    }
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(pipeEnds[0], &byte, 1) == 1)
            emit received(byte);
    });
    // exit, not quit: quit asks the windows to close, and the sheet window only hides.
    connect(this, &QuitSignals::received, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    m_watch = std::thread([this] { watch(); });
    // Installed last, once both pipes, the notifier and the thread are ready for a byte.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handled)
        ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    // From here on a new signal ends the process at once, as no one will be reading the pipes.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : handled)
        ::sigaction(signal, &action, nullptr);
    if (!m_watch.joinable())
        return;
    {
        std::lock_guard guard(m_lock);
        // Set before both wake-ups, because the thread may be waiting on m_stop or sleeping in
        // poll(): the notification reaches the first, the 0 byte the second.
        m_stopping = true;
    }
    m_stop.notify_all();
    const unsigned char wake = 0;
    [[maybe_unused]] const ssize_t written = ::write(watchEnds[1], &wake, 1);
    m_watch.join();
}

void QuitSignals::setSaving(bool saving)
{
    {
        std::lock_guard guard(m_lock);
        // Counts beginnings only: two calls with true in a row add one.
        m_saves += saving && !m_saving ? 1 : 0;
        m_saving = saving;
    }
    m_stop.notify_all();
}

void QuitSignals::setLastWords(std::function<void()> lastWords)
{
    // A lock of its own, so the last words can run without m_lock held; a call made while they run
    // waits for them.
    std::lock_guard guard(m_wordsLock);
    m_lastWords = std::move(lastWords);
}

void QuitSignals::watch()
{
    for (;;) {
        const std::optional<unsigned char> byte = nextWatchByte();
        std::unique_lock lock(m_lock);
        if (m_stopping || !byte)
            return;
        if (*byte == 0)
            continue;
        // The grace, then again after each save begun meanwhile, once it ends.
        quint64 saves = 0;
        // Suppose m_saves is 1 when the grace starts and another save begins and ends within it:
        // m_saves is now 2, so the loop grants a fresh grace. Comparing the counts catches a save
        // that m_saving alone would miss.
        do {
            m_stop.wait(lock, [this] { return m_stopping || !m_saving; });
            saves = m_saves;
            if (m_stop.wait_for(lock, m_grace, [this] { return m_stopping; }))
                return;
        } while (m_saving || m_saves != saves);
        // Released first, since last words that call setSaving() would otherwise deadlock.
        lock.unlock();
        {
            std::lock_guard words(m_wordsLock);
            if (m_lastWords)
                m_lastWords();
        }
        endNow(*byte);
    }
}

void QuitSignals::endNow(int signal)
{
    // The journal line is waited for a moment only: its writer may be stuck too.
    const double seconds = std::chrono::duration<double>(m_grace).count();
    // Shared with the detached thread, which may outlive the wait below.
    auto said = std::make_shared<std::promise<void>>();
    std::future<void> done = said->get_future();
    std::thread([said, signal, seconds] {
        Journal::note([&] {
            return QStringLiteral("fermeture forcée : l'app était encore occupée ") +
                   QString::number(seconds, 'f', 2) + QStringLiteral(" s après le signal ") +
                   QString::number(signal);
        });
        Journal::flush();
        said->set_value();
    }).detach();
    // After at most 100 ms the default action is restored and the signal raised again, so the
    // parent process sees the real cause of death. _exit() is the fallback, with 128 + 15 = 143
    // for SIGTERM.
    done.wait_for(std::chrono::milliseconds(100));
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    ::_exit(128 + signal);
}
