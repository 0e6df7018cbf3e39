#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

// What the desktop does with a file we made: show it in the file manager, open it, mail it.
// Nothing here goes through a shell: D-Bus calls, or a program started with an argument list.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // Shows the file selected in the file manager, else opens its folder; calls failed, maybe later,
    // when neither works.
    virtual void reveal(const QString &file, std::function<void()> failed) = 0;
    // Whether a new e-mail can be written here.
    virtual bool canCompose() = 0;
    // A new e-mail with that body and the file attached; false when no way to write one is there.
    virtual bool compose(const QString &body, const QString &attachment) = 0;
    // Opens the file in the desktop's viewer for it; false when the desktop has no way to.
    virtual bool open(const QString &file) = 0;
    // Opens a web address in the person's browser; calls failed, maybe later, when nothing took it.
    virtual void openLink(const QUrl &address, std::function<void()> failed) = 0;
};

// The freedesktop services of the session bus: FileManager1.ShowItems, the e-mail portal, else
// xdg-email; files open through QDesktopServices, web addresses through xdg-open (which tells when
// no browser took one), else QDesktopServices. Calls over the bus do not wait for their answer: a
// failure leads to the next way (the folder opened, xdg-email started) once it is known.
class LinuxDesktopServices final : public DesktopServices {
public:
    // How programs and addresses are handed to the desktop; tests put spies in.
    struct Launcher {
        std::function<bool(const QUrl &)> openUrl;                                 // QDesktopServices
        std::function<bool(const QString &, const QStringList &)> startDetached; // QProcess
        // Runs a program without a shell and says, once it has ended, whether it ended well (started,
        // exit code 0); a program that never ends is never heard of again. QProcess.
        std::function<void(const QString &, const QStringList &, std::function<void(bool)>)> run = {};
    };

    // xdgEmail, xdgOpen: the xdg-email and xdg-open programs, empty when they are not installed.
    LinuxDesktopServices(const QDBusConnection &bus, const QString &xdgEmail, Launcher launcher,
                         const QString &xdgOpen = {});
    // On the session bus, with the installed xdg-email and xdg-open.
    LinuxDesktopServices();

    void reveal(const QString &file, std::function<void()> failed) override;
    bool canCompose() override;
    bool compose(const QString &body, const QString &attachment) override;
    bool open(const QString &file) override;
    void openLink(const QUrl &address, std::function<void()> failed) override;

    // Whether the bus has answered whether the portal is there; until then it counts as absent.
    bool portalKnown() const;

    // The arguments given to xdg-email.
    static QStringList xdgEmailArguments(const QString &body, const QString &attachment);

private:
    struct PortalAnswer;

    // Asks the bus, without waiting, whether the desktop portal is on it or starts on demand.
    void askForPortal();
    // The portal answered present and files can be handed over to it.
    bool portalPresent() const;

    QDBusConnection bus_;
    QString xdgEmail_;
    QString xdgOpen_;
    Launcher launcher_;
    std::shared_ptr<PortalAnswer> portal_; // shared with the pending questions
};
