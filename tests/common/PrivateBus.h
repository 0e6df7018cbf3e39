#pragma once

#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

// A session bus of the test's own: a dbus-daemon listening in a temporary folder.
class PrivateBus {
public:
    // Whether the daemon is installed; a test without it is skipped.
    static bool available() { return !program().isEmpty(); }

    // Starts the daemon; false when it could not be started or told no address.
    bool start()
    {
        QFile config(dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:dir=" +
                     QFile::encodeName(dir.path()) +
                     "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                     "<allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        daemon.start(program(), {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted() || !TestSupport::waitUntil([&] { return daemon.canReadLine(); }))
            return false;
        address_ = QString::fromUtf8(daemon.readLine()).trimmed();
        return !address_.isEmpty();
    }

    ~PrivateBus()
    {
        daemon.kill();
        daemon.waitForFinished();
    }

    const QString &address() const { return address_; }

private:
    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")); }

    QTemporaryDir dir;
    QProcess daemon;
    QString address_;
};
