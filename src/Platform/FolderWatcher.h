#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

#include <functional>
#include <memory>

class QSocketNotifier;
struct inotify_event;

// Calls a handler once, a short while after the last burst of changes in a folder,
// its "listes" and its "Découpages". Backed by inotify: a file rewritten in place,
// appended to, renamed in, deleted or touched all count. Any of the three folders removed and
// made again (or moved in) is watched again.
class FolderWatcher final : public QObject {
    Q_OBJECT

public:
    static constexpr int debounceMs = 400;

    // A running watcher, or null when the system cannot watch at all.
    static std::unique_ptr<FolderWatcher> create(const QString &folder, std::function<void()> handler,
                                                 int debounce = debounceMs);
    ~FolderWatcher() override;

    // One batch of events: (re)schedules the handler.
    void fire();

    // Cancels a pending call and stops watching for good.
    void stop();

    bool isRunning() const { return fd_ >= 0; }
    // A call of the handler is scheduled.
    bool isPending() const { return pending_.isActive(); }
    QString folder() const { return folder_; }

private:
    FolderWatcher(const QString &folder, std::function<void()> handler, int fd, int debounce);
    int addWatch(const QString &path, std::uint32_t mask);
    void watchFolder();
    // Whether an event counts as a change; watches what arrives.
    bool take(const struct inotify_event &event);
    void readEvents();

    QString folder_;
    std::function<void()> handler_;
    int fd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
    QTimer pending_;
    QHash<int, QString> watches_;
    int parentWatch_ = -1; // the folder's parent, for the folder's return
};
