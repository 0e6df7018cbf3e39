/*
 * Joins the application's parts through closures. A menu or tool bar action calls a command, and
 * the command comes back through the host's closures to the delegate, the exporter, the tutorial
 * or the updater; hiding and toggling the sheet go straight to the delegate. The exporter is
 * shared by the commands and the demo run, and is made when one of them first needs it. The
 * commands must be built before the menu actions and the tool bar, because both copy the raw
 * pointer they find at that moment.
 */
#include "App/AppDelegate.h"
#include "App/Application.h"
#include "App/Commands.h"
#include "App/DemoMode.h"
#include "App/DemoReport.h"
#include "App/Services.h"
#include "App/SheetWindow.h"
#include "App/StatusItem.h"
#include "App/Updater.h"
#include "Export/Exporter.h"
#include "Export/ShareText.h"
#include "Model/ListStore.h"
#include "Model/Preferences.h"
#include "Model/Storage.h"
#include "Support/Langue.h"
#include "Views/RootView.h"
#include "Views/Items/SheetContext.h"
#include "Views/Items/SheetActions.h"
#include "Views/Toolbar/SheetToolbar.h"
#include "Views/Toolbar/ToolbarPopups.h"
#include "Views/Tutorial/Tutorial.h"

#include "BundleInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>

#include <cstdio>

namespace {

// Blocks in the dialog's own event loop until the user answers. A cancelled dialog gives an empty
// list, so callers need no separate flag for it.
QList<QUrl> chooseImages(QWidget *window)
{
    QFileDialog dialog(window, Langue::texte(QStringLiteral("Choisis les images de cadeaux à découper")));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    QStringList types;
    // The filters come from the image readers Qt has at run time, so the dialog follows the
    // installed image plugins instead of a fixed list of formats.
    for (const QByteArray &type : QImageReader::supportedMimeTypes())
        types << QString::fromLatin1(type);
    dialog.setMimeTypeFilters(types);
    dialog.setLabelText(QFileDialog::Accept, Langue::texte(QStringLiteral("Découper !")));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedUrls();
}

// Cancelling and accepting with nothing selected both give nullopt, so the caller has one case to
// test before it restores anything.
std::optional<QString> chooseBackupDay(QWidget *window, const QString &start)
{
    QFileDialog dialog(window, Langue::texte(QStringLiteral("Choisis le jour à restaurer :")), start);
    dialog.setFileMode(QFileDialog::Directory);
    // Directory mode alone still lists files beside the folders; this option leaves only the
    // folders to see.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, Langue::texte(QStringLiteral("Restaurer")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

// Made on the first call, then reused. The window and the desktop are copied into it at that time,
// so a first call made before m_window is set would leave this exporter without a window for good.
Exporter &Application::exporter()
{
    if (!m_exporter) {
        Exporter::Services services;
        services.store = &store();
        services.clipboard = &m_services.clipboardWatcher();
        services.images = &m_services.imageCache();
        services.desktop = m_desktop; // none before launch: the exporter makes its own
        QPointer<SheetWindow> window = m_window;
        // The QPointer is read at each call, so an exporter that outlives the window gets null
        // here and not a dangling pointer.
        services.window = [window]() -> QWidget * { return window.data(); };
        m_exporter = std::make_unique<Exporter>(std::move(services));
    }
    return *m_exporter;
}

// The delegate and window pointers are copied now, so both must be set before this runs. The
// exporter, tutorial and updater are reached through this only when a command runs: they may be
// set later, and building the commands does not build the exporter.
void Application::buildCommands()
{
    QPointer<SheetWindow> window = m_window;
    AppDelegate *delegate = m_delegate;
    CommandHost host{store(),
                     m_sheet.pictures(),
                     m_services.storage(),
                     m_services.preferences(),
                     [delegate] {
                         // isHiding() is asked as well because a sheet on its way out may still
                         // count as visible; without it the command would go on while the sheet
                         // disappears.
                         if (!delegate->window() || !delegate->window()->isVisible() || delegate->isHiding())
                             delegate->showSheet();
                     },
                     [delegate] { delegate->showSheet(); },
                     [window] { return chooseImages(window); },
                     [window](const QString &start) { return chooseBackupDay(window, start); },
                     [] { return QGuiApplication::clipboard()->mimeData(); },
                     [delegate](const QString &key, bool on) { delegate->menus().setToggle(key, on); },
                     [this] { exporter().savePNG(); },
                     [this] { exporter().savePDF(); },
                     [this] { exporter().copyImage(); },
                     [this] { exporter().printList(); },
                     [this, window](std::optional<QRect> anchor) { exporter().share(anchor, window); },
                     // None when the tray tells no place: the share then goes by the sheet.
                     [delegate]() -> std::optional<QRect> {
                         if (const StatusItem *item = delegate->statusItem())
                             return item->anchor();
                         return std::nullopt;
                     },
                     [this] { m_tutorial->show(); },
                     [this] { showAbout(); },
                     [this] { m_updater->checkNow(); }};
    m_commands = std::make_unique<Commands>(std::move(host));
}

// Each closure holds a plain pointer to the commands or the delegate, so both must outlive the
// menus. After a new m_commands is built, this must be called again, or the old actions would
// point at the destroyed one.
MenuActions Application::menuActions()
{
    Commands *c = m_commands.get();
    AppDelegate *d = m_delegate;
    MenuActions a;
    a.showAbout = [c] { c->showAbout(); };
    a.checkForUpdates = [c] { c->checkForUpdates(); };
    a.hideSheet = [d] { d->hideSheet(); };
    // exit, not quit: quit asks the windows to close, and the sheet window only hides.
    a.quit = [] { QCoreApplication::exit(0); };
    a.newList = [c] { c->newList(); };
    a.openImages = [c] { c->openImages(); };
    a.pasteImage = [c] { c->pasteImage(); };
    a.savePNG = [c] { c->savePNG(); };
    a.savePDF = [c] { c->savePDF(); };
    a.copyListImage = [c] { c->copyListImage(); };
    a.printList = [c] { c->printList(); };
    a.toggleICloud = [c] { c->toggleICloud(); };
    a.restoreBackup = [c] { c->restoreBackup(); };
    a.toggleSheet = [d] { d->toggleSheet(); };
    a.shareList = [c](bool fromStatusMenu) { c->shareList(fromStatusMenu); };
    a.toggleSnow = [c] { c->toggleSnow(); };
    a.toggleSounds = [c] { c->toggleSounds(); };
    a.togglePinned = [c] { c->togglePinned(); };
    a.toggleMagic = [c] { c->toggleMagic(); };
    a.showTutorial = [c] { c->showTutorial(); };
    return a;
}

// Modal: returns once the box is closed.
void Application::showAbout()
{
    const QString name = QString::fromUtf8(BundleInfo::name);
    const QString credits = Langue::texte(
        QStringLiteral("Découpe, colle et envoie ta liste au Père Noël, comme quand on était petits. ✂️🎄"));
    QMessageBox box(m_window);
    // The name goes in after the translation, so each language can put %@ where its grammar wants
    // it.
    box.setWindowTitle(Langue::texte(QStringLiteral("À propos de %@")).replace(QStringLiteral("%@"), name));
    // Plain text keeps Qt from guessing at rich text, so a < or & in the name or version shows as
    // written.
    box.setTextFormat(Qt::PlainText);
    box.setText(name + QStringLiteral(" ") + QString::fromUtf8(BundleInfo::version));
    box.setInformativeText(credits);
    box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box.exec();
}

// Does nothing without an output folder, and nothing on a second call, since m_demo stays set
// after the first.
void Application::startDemo()
{
    const QString output = DemoMode::outputFolder();
    if (output.isEmpty() || m_demo)
        return;
    const QStringList pictures = DemoReport::picturePaths(qEnvironmentVariable("HOLLYQUILL_DEMO_IMAGES"));
    DemoMode::Hooks hooks;
    QPointer<SheetWindow> window = m_window;
    // Draws the sheet's content at two pixels per point: a view of 400 by 300 gives an image of
    // 800 by 600. With the pixel ratio set to 2, painting still uses the view's 400 by 300
    // coordinates. Gives nullopt when the window or its root view is gone.
    hooks.capture = [window]() -> std::optional<QImage> {
        if (!window || !window->rootView())
            return std::nullopt;
        QWidget *content = window->rootView();
        QImage image(content->size() * 2, QImage::Format_ARGB32_Premultiplied);
        // A view with no size, or a failed allocation, gives a null image that cannot be painted
        // on.
        if (image.isNull())
            return std::nullopt;
        image.setDevicePixelRatio(2);
        // A new QImage holds uninitialised pixels. They must be cleared because DrawChildren alone
        // leaves out the view's own background, and whatever the children don't cover keeps what
        // was there.
        image.fill(Qt::transparent);
        content->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    hooks.pngData = [this] { return exporter().pngData(2); };
    hooks.writePDF = [this](const QString &path) { return exporter().writePDF(path); };
    hooks.shareText = [](const WishList &list) { return ShareText::make(list); };
    // The exit status carries the result to whoever started the process: 1 when the demo failed,
    // else 0. m_demo is read when the hook runs, not now, when it is still null.
    hooks.quit = [this] { QCoreApplication::exit(m_demo && m_demo->failed() ? 1 : 0); };
    hooks.print = [](const QString &line) {
        const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        // Standard output is buffered in blocks when it goes to a pipe or file; flushing lets each
        // line arrive while the demo still runs.
        std::fflush(stdout);
    };
    // Owned by this as its QObject parent. It is stored before start(), so that the quit hook
    // finds it even if the run ends at once.
    m_demo = new DemoMode(store(), m_sheet.pictures(), output, pictures, std::move(hooks), this);
    m_demo->start();
}

// Needs the commands, the window and its root view to exist already; nothing here checks for them.
void Application::addToolbar()
{
    Commands *c = m_commands.get();
    AppDelegate *d = m_delegate;
    SheetActions actions;
    actions.paste = [c] { c->pasteImage(); };
    actions.openImages = [c] { c->openImages(); };
    actions.share = [c](std::optional<QRect> anchor) { c->share(anchor); };
    actions.savePNG = [c] { c->savePNG(); };
    actions.savePDF = [c] { c->savePDF(); };
    actions.copyImage = [c] { c->copyListImage(); };
    actions.printList = [c] { c->printList(); };
    actions.hide = [d] { d->hideSheet(); };
    actions.newList = [c] { c->newList(); };
    SheetContext &context = m_sheet.context();
    Services &services = m_services;
    // Makes a new popup at each call and hands it over to the caller. It holds the context and the
    // services by reference, so both must outlive the tool bar.
    auto popups = [&context, &services](ToolbarPopover which, const ToolbarPopupCalls &calls) -> std::unique_ptr<ToolbarPopup> {
        switch (which) {
        case ToolbarPopover::stickers:
            return stickerPopup(context.clock, calls);
        case ToolbarPopover::settings:
            return settingsPopup(context, calls);
        case ToolbarPopover::library:
            return libraryPopup(context.store, services.storage(), services.imageCache(), calls);
        }
        // Reached only by a value outside the three cases. The switch has no default, so the
        // compiler can warn when a new popover is not handled.
        return nullptr;
    };
    auto *bar = new SheetToolbar(context, std::move(actions), std::move(popups));
    RootView *view = m_window->rootView();
    view->setToolbar(bar);
    connect(bar, &SheetToolbar::popoverOpenChanged, view, &RootView::setPopoverOpen);
}
