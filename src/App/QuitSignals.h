#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the event loop the normal way (so the open list is saved on quit):
// the handler only writes to a pipe the loop watches.
class QuitSignals final : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    // Whether the three handlers are in place.
    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    // A signal arrived; by default the application quits.
    void received(int signal);

private:
    QSocketNotifier *m_notifier = nullptr;
};
