#pragma once

#include "App/MenuBuilder.h"
#include "App/SheetApp.h"
#include "App/SheetWindow.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class AppDelegate;
class Commands;
class DemoMode;
class EditRouter;
class QGuiApplication;
class Exporter;
class KeyMonitor;
class LayoutProbe;
class QMenuBar;
class QThreadPool;
class Services;
class SheetWindow;
class Tutorial;
class Updater;

// The running application: the sheet window with its delegate, menus, keys, commands and exporter,
// built on the services, and its start-up in the order the shell needs. GUI thread only.
class Application final : public QObject {
    Q_OBJECT
public:
    explicit Application(Services &services, QObject *parent = nullptr);
    ~Application() override;

    // The start-up, once, inside the event loop.
    void didFinishLaunching();
    // Saves the open list at once (quitting, the session ending).
    void saveNow();
    // saveNow() when app is about to quit and when the desktop session asks for the data.
    void saveWhenQuitting(QGuiApplication &app);
    // A later launch asked for the sheet.
    void reopen();

    AppDelegate &delegate() { return m_sheet.delegate(); }
    SheetApp &sheet() { return m_sheet; }
    Commands &commands() { return *m_commands; }
    Exporter &exporter();
    QMenuBar *menuBar() const { return m_menuBar; }
    DemoMode *demo() const { return m_demo; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MenuActions menuActions();
    void buildCommands();
    void bindPreferences();
    void magicPaste(const class QMimeData *content);
    void startSyncAndBackups();
    void startDemo();
    void addToolbar();
    ListStore &store() { return m_sheet.store(); }
    void showAbout();

    Services &m_services;
    SheetApp m_sheet;
    QPointer<SheetWindow> m_window;
    AppDelegate *m_delegate = nullptr;
    std::unique_ptr<Commands> m_commands;
    std::unique_ptr<Exporter> m_exporter;
    Tutorial *m_tutorial = nullptr;
    std::unique_ptr<Updater> m_updater;
    EditRouter *m_edit = nullptr;
    KeyMonitor *m_keys = nullptr;
    QMenuBar *m_menuBar = nullptr;
    LayoutProbe *m_probe = nullptr;
    DemoMode *m_demo = nullptr;
    std::unique_ptr<QThreadPool> m_backups;
    QTimer m_backupTimer;
    bool m_launched = false;
};
