/*
 * Hands files, links and e-mail drafts to the desktop, through a bus service or a launched
 * program, with a second way when the first fails. The constructor fills in the launcher and asks
 * the bus about the portal; the answers come through the event loop, so what canCompose() says may
 * change shortly after construction. Failures of asynchronous work are reported by callbacks,
 * which may run after the object is gone and therefore hold copies of what they need.
 */
#include "Platform/DesktopServices.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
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
constexpr int callTimeoutMs = 10000;

// The process belongs to the application object: one still running at quit (a browser that xdg-open
// waits for) is ended with it, and the browser it started goes on by itself.
void runProgram(const QString &program, const QStringList &arguments, std::function<void(bool)> ended)
{
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto end = [process, ended = std::move(ended)](bool well) {
        // Disconnecting first keeps ended from running twice. The deletion is deferred because
        // this runs inside one of the process's own signals.
        process->disconnect();
        process->deleteLater();
        if (ended)
            ended(well);
    };
    QObject::connect(process, &QProcess::finished, [end](int code, QProcess::ExitStatus status) {
        end(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, [end](QProcess::ProcessError error) {
        // A program that never started gives no finished signal, so it is reported here. A crash
        // does give one, and the handler above reports it.
        if (error == QProcess::FailedToStart)
            end(false);
    });
    process->start();
}

// Fills each function left empty, so that the methods can call the launcher's members without
// testing them.
LinuxDesktopServices::Launcher withDefaults(LinuxDesktopServices::Launcher launcher)
{
    if (!launcher.openUrl)
        launcher.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    if (!launcher.startDetached)
        launcher.startDetached = [](const QString &program, const QStringList &arguments) {
            return QProcess::startDetached(program, arguments);
        };
    if (!launcher.run)
        launcher.run = runProgram;
    return launcher;
}

// Runs failed once the call has ended in an error (no such service, a timeout…).
template <typename F> void whenFailed(const QDBusPendingCall &call, F failed)
{
    // Without a parent, the watcher outlives the caller and deletes itself after the answer;
    // failed must own everything it uses.
    auto *watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [failed](QDBusPendingCallWatcher *done) {
        if (done->isError())
            failed();
        done->deleteLater();
    });
}

} // namespace

// What the bus said about the portal: two questions, present when either says so.
struct LinuxDesktopServices::PortalAnswer {
    // Questions sent and not yet answered. It is also 0 when none could be sent, which
    // portalKnown() takes as a settled no.
    int pending = 0;
    bool present = false;
};

LinuxDesktopServices::LinuxDesktopServices(const QDBusConnection &bus, const QString &xdgEmail, Launcher launcher,
                                           const QString &xdgOpen)
    : bus_(bus)
    , xdgEmail_(xdgEmail)
    , xdgOpen_(xdgOpen)
    , launcher_(withDefaults(std::move(launcher)))
{
    // The list of descriptors that compose() puts in its options can't be sent over the bus until
    // its type is registered.
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
    askForPortal();
}

LinuxDesktopServices::LinuxDesktopServices()
    : LinuxDesktopServices(QDBusConnection::sessionBus(), QStandardPaths::findExecutable(QStringLiteral("xdg-email")),
                           Launcher{}, QStandardPaths::findExecutable(QStringLiteral("xdg-open")))
{
}

void LinuxDesktopServices::reveal(const QString &file, std::function<void()> failed)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(file).absolutePath());
    // Serves both as the immediate way without a bus and as the late one after a failed call,
    // hence the copies instead of this.
    auto openFolder = [openUrl = launcher_.openUrl, folder, failed = std::move(failed)] {
        if (!openUrl(folder) && failed)
            failed();
    };
    if (!bus_.isConnected()) {
        openFolder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
    // Without waiting: a file manager started on demand may take a while to answer.
    whenFailed(bus_.asyncCall(call, callTimeoutMs), std::move(openFolder));
}

void LinuxDesktopServices::askForPortal()
{
    portal_ = std::make_shared<PortalAnswer>();
    // The attachment travels to the portal as an open descriptor, so a bus that can't pass
    // descriptors counts as having no portal.
    if (!bus_.isConnected() || !(bus_.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing))
        return;
    auto ask = [&](const QString &method, QList<QVariant> arguments, std::function<bool(const QVariant &)> says) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus"), method);
        call.setArguments(arguments);
        auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, callTimeoutMs));
        ++portal_->pending;
        // A weak reference: a reply that comes after the object's destruction finds no answer to
        // update and only deletes its watcher.
        std::weak_ptr<PortalAnswer> answer = portal_;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [answer, says](QDBusPendingCallWatcher *done) {
            if (const std::shared_ptr<PortalAnswer> kept = answer.lock()) {
                --kept->pending;
                if (!done->isError() && says(done->reply().arguments().value(0)))
                    kept->present = true;
            }
            done->deleteLater();
        });
    };
    // The first question finds a portal already running, the second one that the bus can start on
    // demand.
    ask(QStringLiteral("NameHasOwner"), {portalService}, [](const QVariant &v) { return v.toBool(); });
    ask(QStringLiteral("ListActivatableNames"), {},
        [](const QVariant &v) { return v.toStringList().contains(portalService); });
}

bool LinuxDesktopServices::portalKnown() const
{
    // One yes settles it at once, while a no needs both replies: with one reply negative and one
    // pending, nothing is known yet.
    return portal_->present || portal_->pending == 0;
}

bool LinuxDesktopServices::portalPresent() const
{
    return portal_->present;
}

bool LinuxDesktopServices::canCompose()
{
    // Until the bus has replied the portal counts as absent, so without xdg-email this can be
    // false first and true later.
    return portalPresent() || !xdgEmail_.isEmpty();
}

bool LinuxDesktopServices::compose(const QString &body, const QString &attachment)
{
    const QStringList arguments = xdgEmailArguments(body, attachment);
    // The returned value matters only when compose() calls this directly; after a failed portal
    // call it is dropped.
    auto fallBack = [program = xdgEmail_, arguments, start = launcher_.startDetached] {
        return !program.isEmpty() && start(program, arguments);
    };
    QFile file(attachment);
    // A file that can't be opened here is still passed to xdg-email by its path.
    if (!portalPresent() || !file.open(QIODevice::ReadOnly))
        return fallBack();
    QVariantMap options{{QStringLiteral("body"), body}};
    // QDBusUnixFileDescriptor duplicates the handle, so the message keeps a valid one after file
    // closes at the end of this method.
    options.insert(QStringLiteral("attachment_fds"),
                   QVariant::fromValue(QList<QDBusUnixFileDescriptor>{QDBusUnixFileDescriptor(file.handle())}));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, emailInterface,
                                                       QStringLiteral("ComposeEmail"));
    call << QString() << options;
    whenFailed(bus_.asyncCall(call, callTimeoutMs), fallBack);
    // True means that the request was sent, not that a draft opened; a later error starts
    // xdg-email without the caller hearing of it.
    return true;
}

bool LinuxDesktopServices::open(const QString &file)
{
    return launcher_.openUrl(QUrl::fromLocalFile(file));
}

void LinuxDesktopServices::openLink(const QUrl &address, std::function<void()> failed)
{
    // xdg-open ends with an error when no browser takes the address; QDesktopServices would start
    // it and never hear of it.
    if (!xdgOpen_.isEmpty()) {
        // The outcome is known only when xdg-open ends, so failed may run long after this method
        // has returned.
        launcher_.run(xdgOpen_, {address.toString(QUrl::FullyEncoded)}, [failed = std::move(failed)](bool opened) {
            if (!opened && failed)
                failed();
        });
        return;
    }
    // On this path failed runs before the method returns, so callers must cope with both timings.
    if (!launcher_.openUrl(address) && failed)
        failed();
}

QStringList LinuxDesktopServices::xdgEmailArguments(const QString &body, const QString &attachment)
{
    // xdg-email hands some mailers the body inside single quotes: a typographic apostrophe never
    // closes them (gift titles come from web pages and other machines).
    QString safeBody = body;
    // For example, "l'été" is passed with U+2019 in place of the straight apostrophe; the portal
    // gets the body unchanged.
    safeBody.replace(QLatin1Char('\''), QChar(0x2019));
    return {QStringLiteral("--utf8"), QStringLiteral("--body"), safeBody, QStringLiteral("--attach"), attachment};
}
