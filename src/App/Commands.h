#pragma once

#include <QRect>
#include <QString>
#include <QUrl>

#include <optional>

class ListKeeper;
class ListStore;
class PictureImport;
class Preferences;
class QMimeData;
class Storage;

// What the commands work on, by name. The application is the real one; tests hand fakes.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    virtual ListStore &store() = 0;
    virtual ListKeeper &keeper() = 0;
    virtual PictureImport &pictures() = 0;
    virtual Storage &storage() = 0;
    virtual Preferences &preferences() = 0;
    // The sheet window: shown when hidden or minimised (a shown one is left alone); shown and brought
    // forward; put away (hidden where the tray leads back to it, else minimised); shown or put away.
    virtual void showSheetIfHidden() = 0;
    virtual void showSheet() = 0;
    virtual void hideSheet() = 0;
    virtual void toggleSheet() = 0;
    // The open panels: the chosen files in the panel's order (empty when cancelled); the chosen day
    // folder, from a start folder.
    virtual QList<QUrl> chooseImages() = 0;
    virtual std::optional<QString> chooseBackupDay(const QString &startFolder) = 0;
    // The system clipboard's content now.
    virtual const QMimeData *clipboard() = 0;
    // The exporter's operations; share takes the picker's anchor in global coordinates.
    virtual void savePNG() = 0;
    virtual void savePDF() = 0;
    virtual void copyImage() = 0;
    virtual void printList() = 0;
    virtual void share(std::optional<QRect> anchor) = 0;
    // The status item's own rectangle on screen, when the desktop shows it.
    virtual std::optional<QRect> statusItemAnchor() = 0;
    virtual void showTutorial() = 0;
    virtual void showAbout() = 0;
    virtual void checkForUpdates() = 0;
    virtual void quit() = 0;
};

// The commands of the menus, the keys and the tool bar.
class Commands final {
public:
    // Where the wand was switched: the menus speak only when it turns on (and bring the sheet out),
    // the tool bar, on the sheet, both ways.
    enum class WandSwitch { menu, toolbar };
    // Which menu asked for the share.
    enum class ShareFrom { mainMenu, statusMenu };

    explicit Commands(CommandHost &host);

    void pasteImage();
    void paste() { pasteImage(); }
    void openImages();
    void share(std::optional<QRect> anchor);
    void shareList(ShareFrom from);
    // The picker's anchor for a menu's share: the status item's own rectangle when it has one, else
    // none (the exporter places the picker by the sheet).
    std::optional<QRect> shareAnchor(ShareFrom from);
    void newList();
    void savePNG();
    void savePDF();
    void copyListImage();
    void printList();
    void restoreBackup();
    // Asks for the other cloud state; answers the state the storage has until the switch, done on the
    // storage's writer, ends.
    bool toggleICloud();
    // The wand was just switched to on: what it says.
    void wandSwitched(bool on, WandSwitch from);
    // Flips the wand, then speaks as from says.
    void flipWand(WandSwitch from);
    void showTutorial();
    void showAbout();
    void checkForUpdates();
    void hideSheet();
    void toggleSheet();
    void quit();

    static QString emptyClipboardToast();
    static QString freshSheetToast();
    static QString magicOnToast();
    static QString magicOffToast();
    static QString noBackupToast();

private:
    CommandHost &m_host;
};
