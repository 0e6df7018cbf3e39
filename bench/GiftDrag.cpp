// Dragging one gift over a sheet of 40: the work of one pointer move, from the event to the
// repainted viewport (the live offset, then the old and new places painted again).
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/Storage.h"
#include "Support/WorkerPool.h"
#include "Views/Gift/GiftItem.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Shared/SheetContext.h"

#include "BenchLists.h"
#include "BenchParts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Builds a whole sheet in a temporary folder (saved list, pictures, store, shown gifts), then
// times pointer moves sent to its viewport. The constructor of Sheet40 does the slow work, a full
// paint included, before the timed loop starts. BM_DragMove presses on the last gift, keeps the
// button held through the timed moves and releases after them. Each move is delivered directly to
// the viewport, then the event loop runs what the move left queued. Members are destroyed in
// reverse order, so the folder outlives everything that uses it.
struct Sheet40 {
    QTemporaryDir folder;
    std::unique_ptr<Storage> storage;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::unique_ptr<ImageCache> images;
    std::unique_ptr<ListStore> store;
    ManualFrameClock clock{0};
    std::unique_ptr<QThreadPool> looks = WorkerPool::makeLooks(); // before the context and the items
    std::unique_ptr<SheetContext> context;
    QGraphicsScene scene{0, 0, 600, 848};
    QGraphicsView view{&scene};
    // The scene also owns these items once they are added. Declared after it, they are destroyed
    // first, and an item's destructor takes it off its scene, so none is deleted twice.
    std::vector<std::unique_ptr<GiftItem>> gifts;

    Sheet40()
    {
        Storage::Settings configuration;
        Storage::Parts storageParts;
        configuration.localFolder = folder.filePath(QStringLiteral("Hollyquill"));
        BenchParts::fillStorage(storageParts, folder.filePath(QStringLiteral("settings.ini")));
        storageParts.journal = [](const QString &) {};
        storage = std::make_unique<Storage>(configuration, storageParts);
        images = std::make_unique<ImageCache>(
            ImageCache::Parts{.imagesFolder = [this] { return storage->folders().images(); }, .read = PictureReading::atOnce()});
        const WishList list = benchList(40, 0);
        // Saving a QImage creates no folders, so this has to come before the first picture.
        QDir().mkpath(storage->folders().images());
        for (const WishItem &item : list.items) {
            // The height follows the gift's proportions: an aspect of 1.6 gives 400 × 250.
            QImage picture(400, int(400 / item.imageAspect), QImage::Format_ARGB32);
            picture.fill(QColor(80, 140, 200));
            picture.save(QDir(storage->folders().images()).filePath(item.imageFile));
        }
        storage->files().save(list);
        storage->record().set(list.id);
        ListStore::Parts parts;
        parts.list = list;
        parts.scheduler = scheduler;
        BenchParts::fillStore(parts);
        store = std::make_unique<ListStore>(parts);
        context = std::make_unique<SheetContext>(SheetContext{.store = *store,
                                                              .sheet = store->sheet(),
                                                              .images = *images,
                                                              .scheduler = *scheduler,
                                                              .clock = clock,
                                                              .looks = *looks});
        for (const WishItem &item : list.items) {
            auto gift = std::make_unique<GiftItem>(*context, item.id);
            scene.addItem(gift.get());
            gift->show(item, 1, AnimationSpec::none());
            gifts.push_back(std::move(gift));
        }
        view.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        view.setFixedSize(600, 848);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.show();
        // Paints at once instead of queuing, which keeps the first full paint out of the timing.
        view.viewport()->repaint();
    }

    // Qt separates the button that changed from those held: a press has left in both, a move has
    // none and left, a release has left and none. sendEvent returns only once the event is
    // handled.
    void mouse(QEvent::Type type, QPointF at)
    {
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
};

void BM_DragMove(benchmark::State &state)
{
    Sheet40 sheet;
    GiftItem &top = *sheet.gifts.back();
    // In the gift's own coordinates, with the height derived from the width: 120 wide at an aspect
    // of 1.5 gives (60, 40).
    const QPointF frameCentre(top.item().width / 2, top.item().width / top.item().imageAspect / 2);
    const QPointF start = sheet.view.mapFromScene(top.mapToScene(frameCentre));
    sheet.mouse(QEvent::MouseButtonPress, start);
    int step = 0;
    // Clears what the setup and the press queued, so the first timed move does not pay for it.
    QCoreApplication::processEvents();
    // Over 80 steps dx climbs from 0 to 120 (step 40), then falls to 3 (step 79) and starts again
    // at 0, so two moves in a row never land on the same point.
    for (auto _ : state) {
        // Back and forth over the others, 3 points a move.
        const double dx = 3.0 * ((step / 40) % 2 == 0 ? step % 40 : 40 - step % 40);
        sheet.mouse(QEvent::MouseMove, start + QPointF(dx + 2, dx / 2));
        // The scene's dirty items, then the viewport's paint.
        QCoreApplication::processEvents();
        ++step;
    }
    // Read before the release, while the button is still held: 0 means the figures are not those
    // of a drag.
    state.counters["dragging"] = top.isDragging() ? 1 : 0;
    sheet.mouse(QEvent::MouseButtonRelease, start);
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMicrosecond);

} // namespace
