#pragma once

#include "Views/Shared/SheetActions.h"

#include <QObject>

class Commands;
class Preferences;
class QAction;
class QWidget;

// Every command of the application, each one QAction made once with its label, shortcut, tooltip,
// check and enabled state. The main menu, the status menu and the F10 popup show these same objects.
// The tool bar reaches them through SheetActions: its wand, share, pin and hide tools show their
// tooltips (the switches their check marks too), and its scissors and download menus hold entries of
// their own (the bar's words, no shortcut) that trigger them. GUI thread only.
class Actions final : public QObject {
    Q_OBJECT
public:
    explicit Actions(QObject *parent = nullptr);

    // Application menu.
    QAction *const about;
    QAction *const checkForUpdates;
    QAction *const hide; // puts the sheet away (also the tool bar's "xmark")
    QAction *const hideOthers;
    QAction *const showAll;
    QAction *const quit;
    // Files and exports.
    QAction *const newList;
    QAction *const openImages;  // "Ajouter une image…"
    QAction *const chooseImage; // the status menu's words for the same panel
    QAction *const pasteImage;
    QAction *const shareList;       // no anchor: the exporter places its picker
    QAction *const shareFromStatus; // anchored on the status item
    QAction *const savePNG;
    QAction *const savePDF;
    QAction *const copyListImage;
    QAction *const printList;
    QAction *const cloud;
    QAction *const restoreBackup;
    QAction *const showHide; // "Ranger ma liste" while the sheet is shown, "Sortir ma liste" once hidden
    // Édition: routed to a focused text field or the sheet (EditRouter).
    QAction *const undo;
    QAction *const redo;
    QAction *const cut;
    QAction *const copy;
    QAction *const paste;
    QAction *const selectAll;
    // Présentation: switches bound to the preferences.
    QAction *const snow;
    QAction *const sounds;
    QAction *const pinned;
    QAction *const magic;
    // Aide.
    QAction *const tutorial;

    // The switches' check marks follow the preferences and write them back when toggled; the wand's
    // tooltip follows its state. Once.
    void bindPreferences(Preferences &preferences);
    // Each action runs its command. Once.
    void route(Commands &commands);
    // The title of the show/hide item.
    void setSheetShown(bool shown);
    // The hide tool's words tell where the sheet goes: the tray where the desktop shows one, else the
    // task bar.
    void setTrayShown(bool shown);
    // What the tool bar shows and triggers.
    SheetActions forToolbar(Commands &commands);
    // The shortcuts live wherever the window has the keyboard (each action once).
    void addShortcutsTo(QWidget *window) const;
};
