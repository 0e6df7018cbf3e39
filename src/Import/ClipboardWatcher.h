#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class ClipboardCounter;
class QMimeData;
class QTimer;
class SessionEvents;

// Polls the clipboard's change count while the magic wand is wanted and the session is awake,
// and hands every change the application did not make itself to onImage.
class ClipboardWatcher final : public QObject {
    Q_OBJECT

public:
    static constexpr int intervalMs = 600;

    // Watches counter's clipboard, pausing on events; neither is taken over.
    ClipboardWatcher(ClipboardCounter &counter, SessionEvents &events, QObject *parent = nullptr);
    ~ClipboardWatcher() override;

    std::function<void(const QMimeData *)> onImage;
    bool wanted = false;
    QSet<quint64> ignored;

    // Starts or stops polling to match wanted and the pause reasons.
    void update();

    // One poll: the timer's step.
    void tick();

    bool isPolling() const { return timer_ != nullptr; }
    quint64 lastChange() const { return lastChange_; }
    quint64 currentChangeCount() const;

private:
    ClipboardCounter *counter_;
    QTimer *timer_ = nullptr;
    quint64 lastChange_ = 0;
    QSet<QString> asleep_;
};
