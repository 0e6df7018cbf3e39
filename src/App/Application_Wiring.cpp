/*
 * Builds what the commands and the sheet need around them: the exporter on first use, the demo run
 * when an output folder is set, and the tool bar with its popups. The demo and the library popup
 * work on the same store and keeper as the commands, so they act on the list the user sees. The
 * tool bar comes last in that chain: it needs the actions, the commands and the window with its
 * root view.
 */
#include "App/Actions.h"
#include "App/AppDelegate.h"
#include "App/Application.h"
#include "Model/ListKeeper.h"
#include "Model/ListShelves.h"
#include "App/DemoMode.h"
#include "App/DemoReport.h"
#include "App/Services.h"
#include "App/SheetWindow.h"
#include "Export/Exporter.h"
#include "Export/ShareText.h"
#include "Model/ListStore.h"
#include "Model/Storage.h"
#include "Support/Langue.h"
#include "Views/RootView.h"
#include "Views/Shared/SheetActions.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Toolbar/SheetToolbar.h"
#include "Views/Toolbar/ToolbarPopups.h"
#include "Views/Tutorial/Tutorial.h"

#include "BundleInfo.h"

#include <QApplication>
#include <QPainter>

#include <cstdio>

// The first call fixes the store and window the exporter works with, so m_window must be set by
// then. The window is looked up through the QPointer each time and reads as null once destroyed.
Exporter &Application::exporter()
{
    if (!m_exporter) {
        QPointer<SheetWindow> window = m_window;
        m_exporter = std::make_unique<Exporter>(
            m_services.exportParts(store(), [window]() -> QWidget * { return window.data(); }));
    }
    return *m_exporter;
}

// Runs at most once, and only with an output folder. The hooks capture this, which is sound
// because the demo is its child.
void Application::startDemo()
{
    const QString output = DemoMode::outputFolder();
    if (output.isEmpty() || m_demo)
        return;
    const QStringList pictures = DemoReport::picturePaths(qEnvironmentVariable("HOLLYQUILL_DEMO_IMAGES"));
    DemoMode::Hooks hooks;
    QPointer<SheetWindow> window = m_window;
    hooks.capture = [window]() -> std::optional<QImage> {
        if (!window || !window->rootView())
            return std::nullopt;
        QWidget *content = window->rootView();
        // Twice the size with a pixel ratio of 2: a 500 by 400 view fills 1000 by 800 pixels,
        // while painting keeps the view's coordinates.
        QImage image(content->size() * 2, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return std::nullopt;
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        content->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    hooks.pngData = [this] { return exporter().pngData(2); };
    hooks.writePDF = [this](const QString &path) { return exporter().writePDF(path); };
    hooks.shareText = [](const WishList &list) { return ShareText::make(list); };
    hooks.failedSaves = [this] { return keeper().failedSaves(); };
    // Takes the list from the store when the hook runs, so changes the demo has made by then are
    // in the save.
    hooks.save = [this] { keeper().save(store().list()); };
    hooks.quit = [this] { QCoreApplication::exit(m_demo && m_demo->failed() ? 1 : 0); };
    hooks.print = [](const QString &line) {
        const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    };
    m_demo = new DemoMode(store(), m_sheet.pictures(), output, pictures, std::move(hooks), this);
    m_demo->start();
}

void Application::addToolbar()
{
    SheetActions actions = m_actions->forToolbar(*m_commands);
    SheetContext &context = m_sheet.context();
    Services &services = m_services;
    ListKeeper &keeper = this->keeper();
    // The references to the context, services and keeper stay in the tool bar, so all three must
    // outlive it.
    auto popups = [&context, &services, &keeper](ToolbarPopover which, const ToolbarPopupCalls &calls) -> std::unique_ptr<ToolbarPopup> {
        switch (which) {
        case ToolbarPopover::stickers:
            return stickerPopup(context.clock, calls);
        case ToolbarPopover::settings:
            return settingsPopup(context, calls);
        case ToolbarPopover::library:
            return libraryPopup(context.store, keeper,
                                [&storage = services.storage()] {
                                    return ListShelves::read(storage.files(), storage.kept());
                                },
                                services.imageCache(), services.readers(), calls);
        }
        return nullptr;
    };
    auto *bar = new SheetToolbar(context, std::move(actions), std::move(popups));
    RootView *view = m_window->rootView();
    view->setToolbar(bar);
    connect(bar, &SheetToolbar::popoverOpenChanged, view, &RootView::setPopoverOpen);
}
