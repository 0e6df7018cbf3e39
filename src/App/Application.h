#pragma once

#include "App/MenuBuilder.h"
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
class Exporter;
class KeyMonitor;
class LayoutProbe;
class QMenuBar;
class QSettings;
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
    // A later launch asked for the sheet.
    void reopen();

    AppDelegate &delegate() { return *m_delegate; }
    SheetWindow &window() { return *m_window; }
    Commands &commands() { return *m_commands; }
    Exporter &exporter();
    Tutorial &tutorial() { return *m_tutorial; }
    QMenuBar *menuBar() const { return m_menuBar; }
    DemoMode *demo() const { return m_demo; }

private:
    MenuActions menuActions();
    void buildCommands();
    void wireSheet();
    void bindPreferences();
    void magicPaste(const class QMimeData *content);
    void startSyncAndBackups();
    void startDemo();
    void showAbout();

    Services &m_services;
    std::unique_ptr<QSettings> m_frameSettings;
    QPointer<SheetWindow> m_window;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<Commands> m_commands;
    std::unique_ptr<Exporter> m_exporter;
    std::unique_ptr<Tutorial> m_tutorial;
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
