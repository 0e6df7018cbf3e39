#pragma once

#include <QObject>
#include <QString>

class QMimeData;

// A counter that grows with every change of the general clipboard.
class ClipboardCounter {
public:
    virtual ~ClipboardCounter() = default;
    virtual quint64 changeCount() const = 0;
    // The clipboard's current content (may be null).
    virtual const QMimeData *content() const = 0;
};

// The system clipboard: QClipboard::changed for the general clipboard bumps the count.
// On X11 other applications' copies arrive through XFixes; our own setMimeData once.
class SystemClipboardCounter final : public QObject, public ClipboardCounter {
    Q_OBJECT

public:
    explicit SystemClipboardCounter(QObject *parent = nullptr);
    quint64 changeCount() const override { return count_; }
    const QMimeData *content() const override;
    // Puts data on the clipboard, which takes it over and replaces what it held; the count moves at once.
    void put(QMimeData *data);

private:
    quint64 count_ = 0;
};

// Pause and resume reasons of the session: "écran" (screen saver), "veille" (system sleep),
// "session" (this user's session not active).
class SessionEvents : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void sleeping(const QString &reason);
    void waking(const QString &reason);
};

// The desktop's D-Bus services: logind's PrepareForSleep, the session's Active property,
// the screen saver's ActiveChanged. Without D-Bus nothing is ever reported.
class DBusSessionEvents final : public SessionEvents {
    Q_OBJECT

public:
    explicit DBusSessionEvents(QObject *parent = nullptr);

private slots:
    void onPrepareForSleep(bool start);
    void onScreenSaverActive(bool active);
    void onSessionProperties(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
};
