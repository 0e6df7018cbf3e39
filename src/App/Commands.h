#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class ListStore;
class PictureImport;
class Preferences;
class QMimeData;
class Storage;

// What the menu and tool bar commands work on. Tests hand fakes for the panels and the exporter.
struct CommandHost {
    ListStore &store;
    PictureImport &pictures;
    Storage &storage;
    Preferences &preferences;
    // The sheet shown when hidden (a visible one is left alone); shown and brought forward.
    std::function<void()> showSheetIfHidden;
    std::function<void()> showSheet;
    // The open panels: the chosen files in the panel's order (empty when cancelled); the chosen day
    // folder, from a start folder.
    std::function<QList<QUrl>()> chooseImages;
    std::function<std::optional<QString>(const QString &startFolder)> chooseBackupDay;
    // The system clipboard's content now.
    std::function<const QMimeData *()> clipboard;
    // Check marks of the menus.
    std::function<void(const QString &key, bool on)> setToggle;
    // The exporter's operations; share takes the picker's anchor in global coordinates.
    std::function<void()> savePNG, savePDF, copyImage, printList;
    std::function<void(std::optional<QRect> anchor)> share;
    // Where the status item is, for the share picker (none without a tray).
    std::function<std::optional<QRect>()> statusItemRect;
    std::function<void()> showTutorial, showAbout, checkForUpdates;
};

// The commands of the menus, the keys and the tool bar.
class Commands final {
public:
    explicit Commands(CommandHost host);

    void pasteImage();
    void paste() { pasteImage(); }
    void openImages();
    void share(std::optional<QRect> anchor);
    // From a menu: anchored on the status item when chosen in its menu.
    void shareList(bool fromStatusMenu);
    void newList();
    void savePNG();
    void savePDF();
    void copyListImage();
    void printList();
    void restoreBackup();
    void toggleICloud();
    void toggleSnow();
    void toggleSounds();
    void togglePinned();
    void toggleMagic();
    void showTutorial();
    void showAbout();
    void checkForUpdates();

    static QString emptyClipboardToast();
    static QString freshSheetToast();
    static QString magicOnToast();
    static QString noBackupToast();

private:
    void showIfHidden();
    static void call(const std::function<void()> &f);

    CommandHost m_host;
};
