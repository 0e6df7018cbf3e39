/*
 * Arranges the shared actions into a menu bar, a popup and a status menu. mainMenu() fills the
 * bar, puts the shortcuts on the window, then has popupOf() gather the bar's menus for F10. Since
 * the same QAction objects appear in each place, a change of their text, check mark or visibility
 * shows everywhere at once.
 */
#include "App/MenuBuilder.h"

#include "App/Actions.h"
#include "App/StatusMenu.h"
#include "Support/Langue.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

QString t(const char *key)
{
    // The keys hold accented letters, such as "Édition", so they must be read as UTF-8.
    return Langue::texte(QString::fromUtf8(key));
}

// A null entry in the list stands for a separator.
void add(QMenu *menu, std::initializer_list<QAction *> items)
{
    for (QAction *item : items) {
        if (item)
            menu->addAction(item);
        else
            menu->addSeparator();
    }
}

void applicationMenu(QMenuBar *bar, Actions &a, const MenuBuilder::Options &options)
{
    QMenu *menu = bar->addMenu(QStringLiteral("Hollyquill"));
    menu->addAction(a.about);
    if (options.updateConfigured)
        menu->addAction(a.checkForUpdates);
    add(menu, {nullptr, a.hide, a.hideOthers, a.showAll, nullptr, a.quit});
}

void fileMenu(QMenuBar *bar, Actions &a, const MenuBuilder::Options &options)
{
    QMenu *menu = bar->addMenu(t("Fichier"));
    add(menu, {a.newList, a.openImages, a.pasteImage, nullptr, a.shareList, a.savePNG, a.savePDF, a.copyListImage,
               nullptr, a.printList, nullptr, a.cloud, a.restoreBackup, nullptr, a.showHide});
    // Hides the action itself, so it disappears from any menu that holds it.
    a.cloud->setVisible(!options.scratch);
}

void viewMenu(QMenuBar *bar, Actions &a, const MenuBuilder::Options &options)
{
    QMenu *menu = bar->addMenu(t("Présentation"));
    add(menu, {a.snow, a.sounds, a.pinned, nullptr, a.magic, nullptr});
    menu->addMenu(Langue::menu(*options.settings, options.relaunch, menu));
}

} // namespace

namespace MenuBuilder {

QMenuBar *mainMenu(QWidget *window, Actions &actions, const Options &options)
{
    auto *bar = new QMenuBar(window);
    bar->setNativeMenuBar(true);
    applicationMenu(bar, actions, options);
    fileMenu(bar, actions, options);
    add(bar->addMenu(t("Édition")),
        {actions.undo, actions.redo, nullptr, actions.cut, actions.copy, actions.paste, actions.selectAll});
    // viewMenu() dereferences settings, so the caller must supply it.
    Q_ASSERT(options.settings);
    viewMenu(bar, actions, options);
    bar->addMenu(t("Aide"))->addAction(actions.tutorial);
    // The answer depends on whether the platform took the bar over; if not, it would take up room
    // inside the window.
    if (!bar->isNativeMenuBar())
        bar->hide();
    // Qt ignores the shortcut of an action that sits only in hidden menus, so the window has to
    // carry them too.
    actions.addShortcutsTo(window);

    // Must come after the last addMenu(): popupOf() collects the menus on its first call and later
    // returns that same popup unchanged.
    QMenu *popup = popupOf(bar);
    auto *f10 = new QAction(window);
    f10->setShortcut(QKeySequence(Qt::Key_F10));
    f10->setShortcutContext(Qt::WindowShortcut);
    // With the popup as context object, the connection ends when the popup is destroyed.
    QObject::connect(f10, &QAction::triggered, popup, [popup, window] {
        popup->popup(window->mapToGlobal(window->rect().center()));
    });
    window->addAction(f10);
    return bar;
}

QMenu *popupOf(QMenuBar *bar)
{
    // The object name is how a later call finds the popup again; without it, each call would build
    // another.
    if (auto *existing = bar->findChild<QMenu *>(QStringLiteral("hollyquill-popup"), Qt::FindDirectChildrenOnly))
        return existing;
    auto *popup = new QMenu(bar);
    popup->setObjectName(QStringLiteral("hollyquill-popup"));
    for (QAction *top : bar->actions()) {
        // Adds the bar's own QMenu objects rather than copies, so both show the same content.
        if (top->menu())
            popup->addMenu(top->menu());
    }
    return popup;
}

QMenu *statusMenu(Actions &a, QWidget *parent)
{
    auto *menu = new StatusMenu(a.quit, parent);
    add(menu, {a.showHide, nullptr, a.pasteImage, a.chooseImage, a.magic, nullptr, a.shareFromStatus, a.savePNG,
               a.savePDF, a.copyListImage, a.printList, nullptr, a.snow, a.sounds, a.pinned, nullptr, a.quit});
    return menu;
}

} // namespace MenuBuilder
