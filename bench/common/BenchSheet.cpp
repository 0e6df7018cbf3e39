/*
 * Builds a whole sheet in a shown view, on a store and settings of its own in a temporary folder.
 * The constructor goes from the bottom up, since the context holds on to parts made before it and
 * the scene is built on the context. Members are destroyed in the reverse of their declared order,
 * so view and scene go before the context and the parts beneath it.
 */
#include "BenchSheet.h"

#include "BenchParts.h"
#include "Support/WorkerPool.h"

#include <QCoreApplication>

BenchSheet::BenchSheet(const WishList &list, const std::function<void(ImageCache &)> &pictures, bool snow)
    : looks(WorkerPool::makeLooks())
{
    Storage::Settings configuration;
    Storage::Parts storageParts;
    configuration.localFolder = folder.filePath(QStringLiteral("Hollyquill"));
    BenchParts::fillStorage(storageParts, folder.filePath(QStringLiteral("settings.ini")));
    storageParts.journal = [](const QString &) {};
    storage = std::make_unique<Storage>(configuration, storageParts);
    // The folder is looked up through this at each call, so storage has to exist before the cache
    // first asks for it.
    images = std::make_unique<ImageCache>(
        ImageCache::Parts{.imagesFolder = [this] { return storage->folders().images(); }, .read = PictureReading::atOnce()});
    pictures(*images);
    storage->files().save(list);
    storage->record().set(list.id);
    ListStore::Parts parts;
    parts.list = list;
    // The store gets the same manual scheduler as the context below, so both follow one time.
    parts.scheduler = scheduler;
    parts.play = [](ListStore::Sound) {};
    parts.journal = [](const QString &) {};
    BenchParts::fillStore(parts);
    store = std::make_unique<ListStore>(parts);
    preferencesFile = std::make_unique<QSettings>(folder.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    preferences = std::make_unique<Preferences>(*preferencesFile);
    // Set before the scene is built; without snow the preference keeps its default.
    if (snow)
        preferences->setSnow(true);
    context.reset(new SheetContext{.store = *store,
                                   .sheet = store->sheet(),
                                   .images = *images,
                                   .scheduler = *scheduler,
                                   .clock = clock,
                                   .looks = *looks,
                                   .preferences = preferences.get()});
    scene = std::make_unique<SheetScene>(*context);
    scene->setContentSize(window);
    view = std::make_unique<QGraphicsView>(scene.get());
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(window.toSize());
    view->show();
    QCoreApplication::processEvents();
    // What the scene hands the looks' threads as it is built (looks, shadows, sticker outlines) is done
    // and taken in before anything is timed.
    do {
        // Waiting alone is not enough: finished work may post results to this thread, and taking
        // them in may hand out more work, hence the loop.
        looks->waitForDone();
        QCoreApplication::processEvents();
    } while (looks->activeThreadCount() > 0);
}
