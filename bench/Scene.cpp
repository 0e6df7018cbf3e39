// The sheet scene at 656 × 920 (s = 1) with 40 gifts cut along 80 points from 1400 px pictures (in
// the picture cache), 10 stickers, a 40-character title and the snow on: a whole frame painted into
// an image, and a frame in which one gift moved, where only the region it left and the region it
// took are painted again.
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/Preferences.h"
#include "Model/Storage.h"
#include "Views/Gift/GiftItem.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Sheet/SheetContext.h"
#include "Views/Sheet/SheetScene.h"

#include "BenchLists.h"

#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr QSizeF window{656, 920};

QImage photo(double aspect)
{
    QImage picture(1400, int(1400 / aspect), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    QLinearGradient backdrop(0, 0, picture.width(), picture.height());
    backdrop.setColorAt(0, QColor(200, 210, 230));
    backdrop.setColorAt(1, QColor(90, 60, 40));
    p.fillRect(picture.rect(), backdrop);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(picture.rect().adjusted(200, 150, -200, -150));
    return picture;
}

struct Sheet {
    QTemporaryDir folder;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<ImageCache> images;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::unique_ptr<ListStore> store;
    std::unique_ptr<Preferences> preferences;
    ManualFrameClock clock{760000000};
    std::unique_ptr<SheetContext> context;
    std::unique_ptr<SheetScene> scene;
    QImage image{window.toSize(), QImage::Format_ARGB32_Premultiplied};

    // With `pieces` false the list keeps only its texts: what the scene draws besides the pieces.
    explicit Sheet(bool pieces = true)
    {
        Storage::Configuration configuration;
        configuration.localFolder = folder.filePath(QStringLiteral("Hollyquill"));
        configuration.settingsPath = folder.filePath(QStringLiteral("settings.ini"));
        configuration.journal = [](const QString &) {};
        storage = std::make_unique<Storage>(configuration);
        images = std::make_unique<ImageCache>([this] { return storage->imagesFolder(); });
        WishList list = pieces ? benchList(40, 10) : benchList(0, 0);
        list.title = QStringLiteral("Ma liste pour le Père Noël, année 2025 !");
        for (const WishItem &item : list.items)
            images->insert(item.imageFile, photo(item.imageAspect));
        storage->save(list);
        storage->setCurrentID(list.id);
        ListStore::Services services;
        services.storage = storage.get();
        services.scheduler = scheduler;
        services.images = images.get();
        services.play = [](ListStore::Sound) {};
        services.journal = [](const QString &) {};
        store = std::make_unique<ListStore>(services);
        preferences = std::make_unique<Preferences>(folder.filePath(QStringLiteral("prefs.ini")));
        preferences->setSnow(true);
        context.reset(new SheetContext{*store, *images, *scheduler, clock, preferences.get(), {}, {}, nullptr, nullptr});
        scene = std::make_unique<SheetScene>(*context);
        scene->setContentSize(window);
        clock.advance(1); // the snow's fade in
        paint(scene->sceneRect());
    }

    void paint(const QRectF &region)
    {
        QPainter p(&image);
        p.setClipRect(region);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(region, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        scene->render(&p, region, region);
    }
};

void wholeFrame(benchmark::State &state, bool pieces)
{
    Sheet sheet(pieces);
    for (auto _ : state) {
        sheet.clock.advance(1.0 / 30); // the next frame of snow
        sheet.paint(sheet.scene->sceneRect());
        state.PauseTiming();
        QCoreApplication::processEvents(); // the scene's own bookkeeping of what changed
        state.ResumeTiming();
    }
}

void oneGiftMoved(benchmark::State &state)
{
    Sheet sheet;
    GiftItem *gift = sheet.scene->gift(sheet.store->list().items[20].id);
    double dx = 6;
    for (auto _ : state) {
        const QRectF before = gift->sceneBoundingRect();
        gift->setPos(gift->pos() + QPointF(dx, 4));
        dx = -dx;
        sheet.paint(before.united(gift->sceneBoundingRect()).toAlignedRect());
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK_CAPTURE(wholeFrame, sheet, true)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(wholeFrame, withoutPieces, false)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(oneGiftMoved)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
