#pragma once

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the event loop the normal way (so the open list is saved on quit):
// the handler only writes to a pipe the loop watches. A thread of its own, woken through a second
// pipe, ends the process when it is still there `grace` after the signal (the GUI thread stuck in work,
// or a quit that does not finish): it says its last words (what is unsaved put in safety), journals why
// and dies of the signal, as with no handler. A save that the quit runs (setSaving) is never cut: the
// watch waits for it however long it takes, and the grace starts again once it ends (also when it began
// and ended within the grace).
class QuitSignals final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultGrace{600};

    explicit QuitSignals(QObject *parent = nullptr, std::chrono::milliseconds grace = defaultGrace);
    // Puts the default actions back, then stops the watch.
    ~QuitSignals() override;

    // Whether the three handlers are in place.
    bool isInstalled() const { return m_notifier != nullptr; }
    // The GUI thread runs a save that must not be cut (true), or is done with it (false).
    void setSaving(bool saving);
    // Run on the watch's thread before it ends the process; none to say nothing. Setting it waits for
    // words being said.
    void setLastWords(std::function<void()> lastWords);

signals:
    // A signal arrived; by default the application quits.
    void received(int signal);

private:
    void watch();
    [[noreturn]] void endNow(int signal);

    QSocketNotifier *m_notifier = nullptr;
    std::chrono::milliseconds m_grace;
    std::mutex m_lock;
    std::condition_variable m_stop; // stopping, or a save ended
    bool m_stopping = false;
    bool m_saving = false;
    quint64 m_saves = 0; // saves begun so far
    std::mutex m_wordsLock; // held while the last words are said
    std::function<void()> m_lastWords;
    std::thread m_watch; // last: started once the rest is ready
};
