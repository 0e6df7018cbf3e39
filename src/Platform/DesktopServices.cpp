#include "Platform/DesktopServices.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString emailInterface = QStringLiteral("org.freedesktop.portal.Email");
constexpr int callTimeoutMs = 2000;

LinuxDesktopServices::Launcher withDefaults(LinuxDesktopServices::Launcher launcher)
{
    if (!launcher.openUrl)
        launcher.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    if (!launcher.startDetached)
        launcher.startDetached = [](const QString &program, const QStringList &arguments) {
            return QProcess::startDetached(program, arguments);
        };
    return launcher;
}

bool answered(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

LinuxDesktopServices::LinuxDesktopServices(const QDBusConnection &bus, const QString &xdgEmail, Launcher launcher)
    : bus_(bus)
    , xdgEmail_(xdgEmail)
    , launcher_(withDefaults(std::move(launcher)))
{
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
}

LinuxDesktopServices::LinuxDesktopServices()
    : LinuxDesktopServices(QDBusConnection::sessionBus(), QStandardPaths::findExecutable(QStringLiteral("xdg-email")))
{
}

void LinuxDesktopServices::reveal(const QString &file)
{
    const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    if (bus_.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{uri} << QString();
        if (answered(bus_.call(call, QDBus::Block, callTimeoutMs)))
            return;
    }
    launcher_.openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

bool LinuxDesktopServices::portalAnswers() const
{
    if (!bus_.isConnected() || !(bus_.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(portalService, portalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << emailInterface << QStringLiteral("version");
    return answered(bus_.call(get, QDBus::Block, callTimeoutMs));
}

bool LinuxDesktopServices::canCompose()
{
    return portalAnswers() || !xdgEmail_.isEmpty();
}

bool LinuxDesktopServices::composeThroughPortal(const QString &body, const QString &attachment) const
{
    QFile file(attachment);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QVariantMap options{{QStringLiteral("body"), body}};
    options.insert(QStringLiteral("attachment_fds"),
                   QVariant::fromValue(QList<QDBusUnixFileDescriptor>{QDBusUnixFileDescriptor(file.handle())}));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, emailInterface,
                                                       QStringLiteral("ComposeEmail"));
    call << QString() << options;
    return answered(bus_.call(call, QDBus::Block, callTimeoutMs));
}

bool LinuxDesktopServices::compose(const QString &body, const QString &attachment)
{
    if (portalAnswers() && composeThroughPortal(body, attachment))
        return true;
    if (xdgEmail_.isEmpty())
        return false;
    return launcher_.startDetached(xdgEmail_, xdgEmailArguments(body, attachment));
}

bool LinuxDesktopServices::open(const QString &file)
{
    return launcher_.openUrl(QUrl::fromLocalFile(file));
}

QStringList LinuxDesktopServices::xdgEmailArguments(const QString &body, const QString &attachment)
{
    return {QStringLiteral("--utf8"), QStringLiteral("--body"), body, QStringLiteral("--attach"), attachment};
}
