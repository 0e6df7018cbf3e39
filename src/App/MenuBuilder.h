#pragma once

#include <functional>

class Actions;
class QSettings;
class QMenu;
class QMenuBar;
class QWidget;

// The application's two menus, built once from the one set of actions.
namespace MenuBuilder {

struct Options {
    bool updateConfigured = false; // the "Rechercher les mises à jour…" item
    bool scratch = false;          // the cloud switch hidden
    QSettings *settings = nullptr; // required: where the language choice is kept
    std::function<void()> relaunch = {}; // starts the application again after a language choice
};

// The five menus in a menu bar of the window: shown by the desktop where it exports global menus,
// hidden otherwise. Every shortcut is live in the whole application with no menu shown. F10 opens
// the same menus as a popup.
QMenuBar *mainMenu(QWidget *window, Actions &actions, const Options &options);

// The same five menus in one popup (a right-click on the window's margin, F10).
QMenu *popupOf(QMenuBar *bar);

// The status item's menu. Of the shortcuts it shows only Ctrl+Q.
QMenu *statusMenu(Actions &actions, QWidget *parent = nullptr);

} // namespace MenuBuilder
