// The tool bar at rest, with the wand and pin on and a tool hovered, over the school paper.
#include "Drawing/PaperPainter.h"
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/Preferences.h"
#include "Model/Storage.h"
#include "Platform/Clock.h"
#include "Plates.h"
#include "Support/Scheduler.h"
#include "Support/SerialQueue.h"
#include "Support/WorkerPool.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Toolbar/SheetToolbar.h"
#include "Views/Toolbar/ToolItem.h"

#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

// Builds a tool bar on a store without a saved list, puts it in a graphics scene and renders that
// scene over paper. The switches are set in the preferences before the bar is made; when they are
// on, a hover is also sent to one tool and the clock moved on before the picture is taken.
// Storage, store, clock and context are locals, declared so that each outlives what is built on
// it, with the scene and its bar destroyed first.
QImage toolbar(bool switchesOn)
{
    // Declared first, so the folder is removed after the settings and storage that use it.
    QTemporaryDir folder;
    Storage::Settings configuration;
    Storage::Parts storageParts;
    configuration.localFolder = folder.filePath(QStringLiteral("Hollyquill"));
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    storageParts.settings = &settings;
    storageParts.clock = std::make_shared<SystemClock>();
    // Storage keeps a pointer to it, so it is declared before storage.
    SerialQueue writer;
    storageParts.writer = &writer;
    storageParts.journal = [](const QString &) {};
    Storage storage(configuration, storageParts);
    ImageCache images({.imagesFolder = [&] { return storage.folders().images(); }, .read = PictureReading::atOnce()});
    auto scheduler = std::make_shared<ManualScheduler>();
    ListStore::Parts parts;
    parts.scheduler = scheduler;
    parts.random = std::make_shared<SystemRandom>();
    parts.journal = [](const QString &) {};
    ListStore store(parts);
    Preferences prefs(settings);
    prefs.setMagicClipboard(switchesOn);
    prefs.setPinned(switchesOn);
    ManualFrameClock clock;
    const std::unique_ptr<QThreadPool> looks = WorkerPool::makeLooks();
    SheetContext context{.store = store,
                         .sheet = store.sheet(),
                         .images = images,
                         .scheduler = *scheduler,
                         .clock = clock,
                         .looks = *looks,
                         .preferences = &prefs};
    QGraphicsScene scene;
    auto *bar = new SheetToolbar(context, SheetActions{}, {});
    // The scene takes ownership of the bar and deletes it, which is why the bar is a plain
    // pointer.
    scene.addItem(bar);
    if (switchesOn) {
        QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
        // Sent straight to the item, as there is no view or pointer to cause a hover.
        scene.sendEvent(bar->tools()[2], &enter);
        clock.advance(1);
    }
    // The bar sits at (20, 16), so the extra 40 × 50 leaves 20 on each side, 16 above and 34
    // below.
    const QSizeF size = bar->size() + QSizeF(40, 50);
    bar->setPos(20, 16);
    return renderPlate(size, 3, Qt::transparent, [&](QPainter &p) {
        PaperPainter::paint(p, PaperStyle::seyes, QSizeF(600, 848), 0);
        // Source and target are the same rectangle, so the scene is drawn unscaled and the bar
        // keeps its place; by default the scene's own bounds would be fitted to the plate.
        scene.render(&p, QRectF(QPointF(), size), QRectF(QPointF(), size));
    });
}

} // namespace

std::vector<Plate> toolbarPlates()
{
    return {{QStringLiteral("toolbar.png"), [] { return toolbar(false); }},
            {QStringLiteral("toolbar-on.png"), [] { return toolbar(true); }}};
}
