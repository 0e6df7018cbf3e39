/*
 * Builds a small tray menu that shows or hides the sheet and quits, and wraps a menu into the
 * single status item.
 */
#include "App/AppDelegate.h"

#include "App/StatusItem.h"
#include "Support/Langue.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>

std::unique_ptr<QMenu> AppDelegate::statusMenu()
{
    auto menu = std::make_unique<QMenu>();
    QAction *showHide = menu->addAction(Langue::texte(QStringLiteral("Ranger ma liste")));
    connect(showHide, &QAction::triggered, this, [this] { toggleSheet(); });
    addShowHideItem(showHide);
    menu->addSeparator();
    QAction *quit = menu->addAction(Langue::texte(QStringLiteral("Quitter")));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Queued, so the application quits from the event loop, after the menu has finished handling
    // the click.
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    // The entry starts with fixed words; this announces the sheet's real state.
    updateShowHideTitles();
    return menu;
}

void AppDelegate::makeStatusItem(std::unique_ptr<QMenu> menu)
{
    if (m_statusItem)
        return;
    m_statusItem = std::make_unique<StatusItem>(std::move(menu));
}
