// The popovers as they open: the gift's label editor and the sheet settings, on a list in a
// temporary folder.
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/Preferences.h"
#include "Model/Storage.h"
#include "Platform/Clock.h"
#include "Plates.h"
#include "Support/Scheduler.h"
#include "Support/SerialQueue.h"
#include "Support/WorkerPool.h"
#include "Views/Gift/LabelEditor.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Popovers/SettingsPopover.h"
#include "Views/Shared/SheetContext.h"

#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

// A store on a list of one labelled gift, with the context the popovers work with.
struct Bench {
    // Members are destroyed in reverse order, so the folder, declared first, is deleted only after
    // the settings and the storage that use it are gone.
    QTemporaryDir folder;
    std::unique_ptr<QSettings> settings;
    // Storage gets a plain pointer to this queue, so the queue has to be declared before it and
    // outlive it.
    SerialQueue writer;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<ImageCache> images;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    ManualFrameClock clock;
    std::unique_ptr<QThreadPool> looks = WorkerPool::makeLooks(); // before the context and the items
    std::unique_ptr<ListStore> store;
    std::unique_ptr<Preferences> preferences;
    // Built last from the members above and destroyed before them; keep it after whatever it is
    // given.
    std::unique_ptr<SheetContext> context;
    // The list holds a copy of this gift, so the editor is opened on an item with the same fields
    // as the one in the list.
    WishItem gift;

    // Builds the parts in the order they need one another: settings, storage, images, the saved
    // list, the store, then the context. A Bench has to stay where it was built, since storage
    // points to its writer and the image cache's lambda captures this.
    Bench()
    {
        Storage::Settings configuration;
        Storage::Parts storageParts;
        // The lists and the settings file both lie in the temporary folder and disappear with it.
        configuration.localFolder = folder.filePath(QStringLiteral("Hollyquill"));
        settings = std::make_unique<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        storageParts.settings = settings.get();
        storageParts.clock = std::make_shared<SystemClock>();
        storageParts.writer = &writer;
        storageParts.journal = [](const QString &) {};
        storage = std::make_unique<Storage>(configuration, storageParts);
        // The images folder is asked of storage at each call, so storage has to be set before the
        // first call and outlive the cache.
        images = std::make_unique<ImageCache>(
            ImageCache::Parts{.imagesFolder = [this] { return storage->folders().images(); }, .read = PictureReading::atOnce()});
        WishList list = WishList::makeNew();
        list.title = QStringLiteral("Ma liste de Noël");
        list.greeting = QStringLiteral("Cher Père Noël,");
        list.message = QStringLiteral("Cette année j'ai été très sage et j'ai rangé ma chambre presque tous les jours.");
        list.signature = QStringLiteral("Léa");
        list.paper = PaperStyle::kraft;
        gift.title = QStringLiteral("Train électrique");
        gift.price = QStringLiteral("49,90 €");
        gift.link = QStringLiteral("jouet.fr/train");
        // The gift is copied here, so its title, price and link have to be filled in before this
        // line.
        list.items = {gift};
        // The list is saved and its id recorded before the store is made on the same list.
        storage->files().save(list);
        storage->record().set(list.id);
        ListStore::Parts parts;
        parts.list = list;
        parts.scheduler = scheduler;
        // Sounds and journal lines are dropped.
        parts.play = [](ListStore::Sound) {};
        parts.journal = [](const QString &) {};
        parts.random = std::make_shared<SystemRandom>();
        store = std::make_unique<ListStore>(parts);
        preferences = std::make_unique<Preferences>(*settings);
        context = std::make_unique<SheetContext>(SheetContext{.store = *store,
                                                              .sheet = store->sheet(),
                                                              .images = *images,
                                                              .scheduler = *scheduler,
                                                              .clock = clock,
                                                              .looks = *looks,
                                                              .preferences = preferences.get()});
    }
};

// Takes the picture while the popover is still open, then closes it. The image owns its pixels, so
// it outlives the popover and the bench of the calling lambda.
QImage grabbed(Popover &popover)
{
    QImage image = popover.grab().toImage();
    popover.close();
    return image;
}

} // namespace

// Each plate builds its own Bench when it is rendered, so nothing done in one popover shows in the
// other.
std::vector<Plate> popoverPlates()
{
    std::vector<Plate> plates;
    plates.push_back({QStringLiteral("popover-label-editor.png"), [] {
                          Bench bench;
                          // Declared after the bench, so the editor is destroyed first, while the
                          // context it was given still exists.
                          LabelEditor editor(*bench.context, bench.gift);
                          editor.popUp(QRect(200, 300, 160, 120), Popover::Side::right);
                          return grabbed(editor);
                      }});
    plates.push_back({QStringLiteral("popover-settings.png"), [] {
                          Bench bench;
                          SettingsPopover settings(*bench.context, {});
                          settings.popUp(QRect(300, 40, 30, 30), Popover::Side::below);
                          return grabbed(settings);
                      }});
    return plates;
}
