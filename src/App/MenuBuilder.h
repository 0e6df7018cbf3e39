#pragma once

#include <QString>

#include <functional>

class QSettings;
class EditRouter;
class MenuRegistry;
class QMenu;
class QMenuBar;
class QWidget;

// What the menu items call.
struct MenuActions {
    std::function<void()> showAbout, checkForUpdates, hideSheet, quit;
    std::function<void()> newList, openImages, pasteImage, savePNG, savePDF, copyListImage, printList;
    std::function<void()> toggleICloud, restoreBackup, toggleSheet;
    std::function<void(bool fromStatusMenu)> shareList;
    std::function<void()> toggleSnow, toggleSounds, togglePinned, toggleMagic, showTutorial;
};

// The application's two menus, built once.
namespace MenuBuilder {

struct Options {
    bool updateConfigured = false; // the "Rechercher les mises à jour…" item
    bool scratch = false;          // the cloud switch hidden
    QSettings *settings = nullptr; // required: where the language choice is kept
};

// The five menus in a menu bar of the window: shown by the desktop where it exports global menus,
// hidden otherwise. Every item is also an action of the window, so its shortcut works with no menu
// shown. F10 opens the same menus as a popup.
QMenuBar *mainMenu(QWidget *window, const MenuActions &actions, MenuRegistry &registry, EditRouter &edit,
                   const Options &options);

// The same five menus in one popup (a right-click on the window's margin, F10).
QMenu *popupOf(QMenuBar *bar);

// The status item's menu. Its Ctrl+Q is a hint, not a second live shortcut.
QMenu *statusMenu(const MenuActions &actions, MenuRegistry &registry, QWidget *parent = nullptr);

} // namespace MenuBuilder
