#include "App/Application.h"
#include "App/QuitSignals.h"

#include "App/Actions.h"
#include "App/AppDelegate.h"
#include "App/Commands.h"
#include "App/DemoMode.h"
#include "App/Diagnostics.h"
#include "App/EditRouter.h"
#include "App/KeyMonitor.h"
#include "App/LayoutProbe.h"
#include "App/MenuBuilder.h"
#include "App/Services.h"
#include "App/SheetWindow.h"
#include "App/Updater.h"
#include "Export/Exporter.h"
#include "Import/ClipboardWatcher.h"
#include "Model/ListKeeper.h"
#include "Model/ListStore.h"
#include "Model/PictureImport.h"
#include "Model/Preferences.h"
#include "Model/Storage.h"
#include "Support/Journal.h"
#include "Support/SerialQueue.h"
#include "Support/SheetVisibility.h"
#include "Views/RootView.h"
#include "Views/Sheet/SheetScene.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Tutorial/Tutorial.h"
#include "Views/Tutorial/TutorialOverlay.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>
#include <QWindow>
#include <utility>

namespace {

constexpr int backupIntervalMs = 3600 * 1000;
constexpr int viewsDescriptionMs = 3000;

} // namespace

Application::Application(Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_sheet(services)
    , m_window(m_sheet.window())
    , m_delegate(&m_sheet.delegate())
    , m_tutorial(&services.tutorial())
    , m_backups(services.backupQueue())
{
    const bool scratch = services.storage().isScratch();
    const bool demo = !DemoMode::outputFolder().isEmpty();
    m_updater = std::make_unique<Updater>(
        Updater::bundleSettings(), scratch, demo,
        [this] { return m_services.updateController(m_window.data()); },
        &Journal::line);
    // The session manager ends the application with a Quit event, which Qt turns into closing every
    // window; the sheet window only hides when closed, so the loop is ended here instead.
    qApp->installEventFilter(this);
    m_commands = std::make_unique<Commands>(static_cast<CommandHost &>(*this));
    m_edit = new EditRouter(&m_window->undoStack(), [this] { m_commands->paste(); }, this);
    m_actions = new Actions(this);
    m_actions->route(*m_commands);
    using Edit = EditRouter::Command;
    for (const auto &[action, command] : {std::pair{m_actions->undo, Edit::undo}, {m_actions->redo, Edit::redo},
                                          {m_actions->cut, Edit::cut}, {m_actions->copy, Edit::copy},
                                          {m_actions->paste, Edit::paste}, {m_actions->selectAll, Edit::selectAll}})
        m_edit->attach(action, command);
    connect(m_delegate, &AppDelegate::sheetShownChanged, m_actions, &Actions::setSheetShown);
}

Application::~Application()
{
    if (m_quitSignals)
        m_quitSignals->setLastWords({}); // what they read goes with this
    // Quitting does not wait for a backup: one under way stops at its next file and leaves no day
    // folder (the next launch makes it), one not begun is dropped.
    m_backupTimer.stop();
    m_backups.clear();
    m_services.storage().backups().stop();
    m_backups.wait();
    delete m_keys;
    m_demo = nullptr;
}

void Application::saveNow()
{
    // An open popover (the label editor) writes what it holds as it closes.
    while (QWidget *popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            break;
    }
    // However slow the disk, the watch of the stop signals waits for this save, and for the pictures still
    // being cut out before it (bounded by the import).
    if (m_quitSignals)
        m_quitSignals->setSaving(true);
    // The session may end the process once this returns.
    pictures().finishAtQuit();
    keeper().saveAtQuit();
    if (m_quitSignals)
        m_quitSignals->setSaving(false);
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::Quit) {
        QCoreApplication::exit(0);
        return true;
    }
    if (event->type() == QEvent::Paint && m_firstFrame && watched == m_firstFrame) {
        m_firstFrame = nullptr;
        // Once this paint is done.
        QTimer::singleShot(0, this, [this] {
            m_framePainted = true;
            for (std::function<void()> &task : std::exchange(m_afterFirstFrame, {}))
                task();
        });
    }
    return QObject::eventFilter(watched, event);
}

void Application::afterFirstFrame(std::function<void()> task)
{
    if (m_framePainted)
        QTimer::singleShot(0, this, std::move(task));
    else
        m_afterFirstFrame.push_back(std::move(task));
}

void Application::saveWhenQuitting(QGuiApplication &app, QuitSignals *quitSignals)
{
    m_quitSignals = quitSignals;
    if (quitSignals)
        quitSignals->setLastWords(keeper().lastWords(pictures().keptAtForcedEnd()));
    connect(&app, &QCoreApplication::aboutToQuit, this, &Application::saveNow);
    connect(&app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { saveNow(); });
}

void Application::reopen()
{
    Journal::line(QStringLiteral("feuille demandée par un autre lancement"));
    m_delegate->showSheet();
}

void Application::didFinishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;
    Diagnostics::start(m_services.watchdogQueue());
    if (Journal::isOn()) // off, the views build no journal lines at all
        m_sheet.context().journal = &Journal::line;
    Storage &storage = m_services.storage();
    SheetWindow *window = m_window.data();
    m_menuBar = MenuBuilder::mainMenu(window, *m_actions,
                                      {m_updater->isConfigured(), storage.isScratch(), &m_services.settings(),
                                       Services::relaunch});
    for (QObject *holder : m_actions->paste->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(holder))
            connect(menu, &QMenu::aboutToShow, m_edit, &EditRouter::refresh);
    Diagnostics::noteFirstPaint(window->rootView()->viewport(), [scene = &m_sheet.scene(), keeper = &keeper()] {
        return keeper->listArrived() && scene->showsEveryGift();
    });
    m_firstFrame = window->rootView()->viewport();
    window->setMarginMenu(MenuBuilder::popupOf(m_menuBar));
    m_sheet.show(m_services.preferences().pinned());
    // Laid out at its final size and shown: the open list comes by the keeper's road.
    keeper().launch();
    m_services.sheetVisibility().watch(window);
    addToolbar();
    m_delegate->makeStatusItem(std::unique_ptr<QMenu>(MenuBuilder::statusMenu(*m_actions)));
    m_actions->setTrayShown(m_delegate->trayShown());
    m_keys = new KeyMonitor(window, store(), [this] { m_commands->pasteImage(); });
    bindPreferences();
    QPointer<Application> self(this);
    m_services.clipboardWatcher().onImage = [self](const QMimeData *content) {
        if (self)
            self->magicPaste(content);
    };
    keeper().whenLaunched([self] {
        if (self)
            self->launched();
    });
    // Made at launch, so that the bus has answered about the mail portal by the first share.
    m_services.desktopServices();
    m_updater->start();
    window->raise();
    window->activateWindow();
    m_probe = new LayoutProbe(LayoutProbe::pathFromEnvironment(), window, this);
    m_probe->writeNow();
    QTimer::singleShot(viewsDescriptionMs, this, [this] {
        if (m_window)
            Diagnostics::describeViews(m_window, QStringLiteral("au lancement"));
    });
}

// The menus' check marks follow the switches through their actions; the window level and the
// clipboard watch follow here.
void Application::bindPreferences()
{
    Preferences &prefs = m_services.preferences();
    m_actions->bindPreferences(prefs);
    QPointer<SheetWindow> window = m_window;
    const auto pinned = [window](bool on) {
        if (window && window->windowHandle())
            window->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, on);
    };
    ClipboardWatcher *clipboard = &m_services.clipboardWatcher();
    const auto magic = [clipboard](bool on) {
        clipboard->wanted = on;
        clipboard->update();
    };
    connect(&prefs, &Preferences::pinnedChanged, this, pinned);
    connect(&prefs, &Preferences::magicClipboardChanged, this, magic);
    pinned(prefs.pinned());
    magic(prefs.magicClipboard());
}

void Application::magicPaste(const QMimeData *content)
{
    if (!m_sheet.pictures().importFrom(content, std::nullopt, ImageIntake::Option::imagesOnly))
        return;
    m_delegate->revealSheet();
    if (m_window)
        m_window->raise();
}

// The open list is there (or the launch's wait is over): the unused pictures are swept, the folder is
// watched, backups start, and the tour opens on a first launch with an empty sheet.
void Application::launched()
{
    QSet<QString> inUse;
    for (const WishItem &item : store().list().items)
        inUse.insert(item.imageFile);
    m_services.storage().sweep().collectGarbage(inUse);
    startSyncAndBackups();
    startDemo();
    if (DemoMode::outputFolder().isEmpty()) {
        const WishList &list = store().list();
        m_tutorial->startIfFirstLaunch(!list.items.empty() || !list.stickers.empty());
    }
}

void Application::startSyncAndBackups()
{
    Storage &storage = m_services.storage();
    QPointer<ListKeeper> keeper(&this->keeper());
    // Setting the handler (re)starts the folder watcher.
    storage.changes().setOnChange([keeper] {
        if (keeper)
            keeper->syncFromDisk();
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [keeper](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && keeper)
            keeper->syncFromDisk();
    });
    const StorageFolders &folders = storage.folders();
    m_actions->cloud->setChecked(folders.isInCloud());
    // The folder switch ends later, on the storage's writer; the keeper then raises the library version.
    connect(&store(), &ListStore::libraryVersionChanged, m_actions->cloud,
            [cloud = m_actions->cloud, &folders] { cloud->setChecked(folders.isInCloud()); });
    Backups *backups = &storage.backups();
    SerialQueue *pool = &m_backups;
    pool->post([backups] { backups->backUpIfNeeded(); });
    m_backupTimer.setInterval(backupIntervalMs);
    m_backupTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_backupTimer, &QTimer::timeout, this,
            [backups, pool] { pool->post([backups] { backups->backUpIfNeeded(); }); });
    m_backupTimer.start();
}
