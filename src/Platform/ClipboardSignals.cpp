/*
 * Turns desktop notifications into a growing count of clipboard changes and into sleeping or
 * waking signals that carry a reason. The constructors subscribe, and from then on the event loop
 * drives everything. The bus slots keep no state and don't combine reasons: the screen may wake
 * while the session is still inactive, so a listener has to track each reason by itself.
 */
#include "Platform/ClipboardSignals.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QGuiApplication>
#include <QVariantMap>

SystemClipboardCounter::SystemClipboardCounter(QObject *parent) : QObject(parent)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Selection and find-buffer changes arrive through the same signal, hence the test on the
    // mode. With this as context, the connection ends with the counter though the clipboard lives
    // on.
    connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++count_;
    });
}

const QMimeData *SystemClipboardCounter::content() const
{
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

void SystemClipboardCounter::put(QMimeData *data)
{
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

DBusSessionEvents::DBusSessionEvents(QObject *parent) : SessionEvents(parent)
{
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                       SLOT(onPrepareForSleep(bool)));
        // Signals are matched by object path, so the session's id is first turned into its path.
        // The call blocks the constructor for at most 2 seconds; on an error the path above stays.
        const QString session = qEnvironmentVariable("XDG_SESSION_ID");
        QString path = QStringLiteral("/org/freedesktop/login1/session/auto");
        if (!session.isEmpty()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSession"));
            call << session;
            const QDBusReply<QDBusObjectPath> reply = system.call(call, QDBus::Block, 2000);
            if (reply.isValid())
                path = reply.value().path();
        }
        system.connect(QStringLiteral("org.freedesktop.login1"), path,
                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                       SLOT(onSessionProperties(QString, QVariantMap, QStringList)));
    }
    QDBusConnection user = QDBusConnection::sessionBus();
    if (user.isConnected()) {
        // An empty service name accepts the signal from whichever program sends it on this path
        // and interface.
        user.connect(QString(), QStringLiteral("/org/freedesktop/ScreenSaver"),
                     QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                     SLOT(onScreenSaverActive(bool)));
    }
}

void DBusSessionEvents::onPrepareForSleep(bool start)
{
    if (start)
        emit sleeping(QStringLiteral("veille"));
    else
        emit waking(QStringLiteral("veille"));
}

void DBusSessionEvents::onScreenSaverActive(bool active)
{
    if (active)
        emit sleeping(QStringLiteral("écran"));
    else
        emit waking(QStringLiteral("écran"));
}

void DBusSessionEvents::onSessionProperties(const QString &, const QVariantMap &changed, const QStringList &)
{
    const auto it = changed.find(QStringLiteral("Active"));
    // The signal lists only what changed: without this return, a change of another property would
    // read as an inactive session.
    if (it == changed.end())
        return;
    if (it->toBool())
        emit waking(QStringLiteral("session"));
    else
        emit sleeping(QStringLiteral("session"));
}
