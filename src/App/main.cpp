#include "App/AppDelegate.h"
#include "App/Diagnostics.h"
#include "App/MenuBuilder.h"
#include "App/Services.h"
#include "App/SheetWindow.h"
#include "Support/Langue.h"

#include <QApplication>
#include <QMenu>
#include <QSettings>

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Hollyquill"));
    QCoreApplication::setApplicationName(QStringLiteral("Hollyquill"));
    QApplication app(argc, argv);
    Langue::installerTraduction();
    Services services;
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"),
                       QStringLiteral("Hollyquill"));
    auto *window = new SheetWindow(services);
    AppDelegate delegate({*window->store(), services.frameClock(), settings});
    delegate.makeWindow(AppDelegate::hostOf(*window));

    // The status menu with the commands wired so far.
    MenuActions actions;
    actions.toggleSheet = [&delegate] { delegate.toggleSheet(); };
    actions.hideSheet = [&delegate] { delegate.hideSheet(); };
    actions.quit = [] { QCoreApplication::quit(); };
    delegate.makeStatusItem(std::unique_ptr<QMenu>(MenuBuilder::statusMenu(actions, delegate.menus())));

    Diagnostics::start();
    return app.exec();
}
