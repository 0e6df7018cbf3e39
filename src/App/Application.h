#pragma once

#include "App/Commands.h"
#include "App/SheetApp.h"
#include "App/SheetWindow.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Actions;
class AppDelegate;
class DemoMode;
class EditRouter;
class QGuiApplication;
class Exporter;
class KeyMonitor;
class LayoutProbe;
class QMenuBar;
class QuitSignals;
class SerialQueue;
class Services;
class SheetWindow;
class Tutorial;
class Updater;

// The running application: the sheet window with its delegate, menus, keys, commands and exporter,
// built on the services, and its start-up in the order the shell needs. It is what the commands work
// on. GUI thread only.
class Application final : public QObject, private CommandHost {
    Q_OBJECT
public:
    explicit Application(Services &services, QObject *parent = nullptr);
    ~Application() override;

    // The start-up, once, inside the event loop.
    void didFinishLaunching();
    // Saves the open list at once (quitting, the session ending), once the pictures being cut out are on
    // it (PictureImport::finishAtQuit).
    void saveNow();
    // saveNow() when app is about to quit and when the desktop session asks for the data; the stop
    // signals' watch, when given, never cuts that save, and puts the sheet's latest list in safety
    // before it ends a stuck process.
    void saveWhenQuitting(QGuiApplication &app, QuitSignals *quitSignals = nullptr);
    // A later launch asked for the sheet.
    void reopen();
    // Runs task on the GUI thread once the sheet's first frame is painted (soon, when it already is):
    // start-up work that must not take the first frame's time.
    void afterFirstFrame(std::function<void()> task);

    AppDelegate &delegate() { return m_sheet.delegate(); }
    SheetApp &sheet() { return m_sheet; }
    Commands &commands() { return *m_commands; }
    Actions &actions() { return *m_actions; }
    Exporter &exporter();
    QMenuBar *menuBar() const { return m_menuBar; }
    DemoMode *demo() const { return m_demo; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindPreferences();
    void magicPaste(const class QMimeData *content);
    void launched();
    void startSyncAndBackups();
    void startDemo();
    void addToolbar();
    // What the commands work on.
    ListStore &store() override { return m_sheet.store(); }
    ListKeeper &keeper() override { return m_sheet.keeper(); }
    PictureImport &pictures() override { return m_sheet.pictures(); }
    Storage &storage() override;
    Preferences &preferences() override;
    void showSheetIfHidden() override;
    void showSheet() override;
    void hideSheet() override;
    void toggleSheet() override;
    QList<QUrl> chooseImages() override;
    std::optional<QString> chooseBackupDay(const QString &startFolder) override;
    const QMimeData *clipboard() override;
    void savePNG() override;
    void savePDF() override;
    void copyImage() override;
    void printList() override;
    void share(std::optional<QRect> anchor) override;
    std::optional<QRect> statusItemAnchor() override;
    void showTutorial() override;
    void showAbout() override;
    void checkForUpdates() override;
    void quit() override;

    Services &m_services;
    SheetApp m_sheet;
    QPointer<SheetWindow> m_window;
    AppDelegate *m_delegate = nullptr;
    std::unique_ptr<Commands> m_commands;
    Actions *m_actions = nullptr;
    std::unique_ptr<Exporter> m_exporter;
    Tutorial *m_tutorial = nullptr;
    std::unique_ptr<Updater> m_updater;
    EditRouter *m_edit = nullptr;
    KeyMonitor *m_keys = nullptr;
    QMenuBar *m_menuBar = nullptr;
    LayoutProbe *m_probe = nullptr;
    DemoMode *m_demo = nullptr;
    SerialQueue &m_backups; // the services'
    QTimer m_backupTimer;
    bool m_launched = false;
    QPointer<QWidget> m_firstFrame;                        // the sheet's viewport, until its first paint
    std::vector<std::function<void()>> m_afterFirstFrame; // until then
    bool m_framePainted = false;
    QuitSignals *m_quitSignals = nullptr; // outlives this
};
