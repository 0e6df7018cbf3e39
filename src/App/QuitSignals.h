#pragma once

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the event loop the normal way (so the open list is saved on quit):
// the handler only writes to a pipe the loop watches. A thread of its own, woken through a second
// pipe, ends the process when it is still there `grace` after the signal (the GUI thread busy reading
// or showing a list, or a quit that does not finish): it journals why and dies of the signal, as with
// no handler. The lists on disk are whole then (every write is atomic and the storage's writer ran
// meanwhile); what only the GUI thread held is lost, since no other thread may read it while that
// thread can change it.
class QuitSignals final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultGrace{600};

    explicit QuitSignals(QObject *parent = nullptr, std::chrono::milliseconds grace = defaultGrace);
    // Puts the default actions back, then stops the watch.
    ~QuitSignals() override;

    // Whether the three handlers are in place.
    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    // A signal arrived; by default the application quits.
    void received(int signal);

private:
    void watch();
    [[noreturn]] void endNow(int signal);

    QSocketNotifier *m_notifier = nullptr;
    std::chrono::milliseconds m_grace;
    std::mutex m_lock;
    std::condition_variable m_stop;
    bool m_stopping = false;
    std::thread m_watch; // last: started once the rest is ready
};
