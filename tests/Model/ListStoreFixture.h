#pragma once

#include "Model/ImageCache.h"
#include "Model/ListCoding.h"
#include "Model/ListKeeper.h"
#include "Model/ListStore.h"
#include "Model/PictureImport.h"
#include "Model/Storage.h"
#include "Platform/Clock.h"
#include "ModelSamples.h"
#include "TestSupport.h"
#include "Support/SeededRandom.h"
#include "Support/SerialQueue.h"
#include "Support/WorkerPool.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QThreadPool>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

inline std::ostream &operator<<(std::ostream &out, const AnimationSpec &a)
{
    static const char *const kinds[] = {"none", "spring", "easeIn", "easeOut", "easeInOut"};
    out << kinds[int(a.kind)];
    if (a.kind == AnimationSpec::Kind::spring)
        return out << "(" << a.response << ", " << a.dampingFraction << ")";
    if (a.kind != AnimationSpec::Kind::none)
        out << "(" << a.duration << ")";
    return out;
}

inline std::ostream &operator<<(std::ostream &out, const Point &p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

// Draws taken from a script of fractions in [0, 1] (1 gives the upper end), then from a seeded
// generator; every request is recorded.
struct ScriptedRandom final : RandomSource {
    struct Draw {
        double lo = 0, hi = 0;
        int count = 0; // below(count); 0 for uniform
    };

    std::deque<double> script;
    std::vector<Draw> draws;
    SeededRandom fallback{20251224};

    double fraction()
    {
        if (script.empty())
            return fallback.unit();
        const double u = script.front();
        script.pop_front();
        return u;
    }

    double uniform(double lo, double hi) override
    {
        draws.push_back({lo, hi, 0});
        const double u = fraction();
        return u >= 1 ? hi : lo + (hi - lo) * u;
    }

    int below(int count) override
    {
        draws.push_back({0, 0, count});
        return std::min(count - 1, int(fraction() * count));
    }
};

// What a keeper on that storage and store works with: the storage's pieces, reading pictures at once.
inline ListKeeper::Parts keeperParts(Storage &storage, ListStore &store, ImageCache &images,
                                     std::shared_ptr<Scheduler> scheduler)
{
    ListKeeper::Parts parts;
    parts.store = &store;
    parts.files = &storage.files();
    parts.kept = &storage.kept();
    parts.record = &storage.record();
    parts.changes = &storage.changes();
    parts.cloud = &storage.cloud();
    parts.backups = &storage.backups();
    parts.sweep = &storage.sweep();
    parts.scratch = storage.isScratch();
    parts.images = &images;
    parts.scheduler = std::move(scheduler);
    return parts;
}

// The keeper's launch run to its end: the writer's work and what it hands back done until its list shows.
inline void launchOver(Storage &storage, ListKeeper &keeper)
{
    for (int round = 0; round < 50 && !keeper.launched(); ++round) {
        storage.files().flush();
        QCoreApplication::sendPostedEvents();
    }
    if (!keeper.launched()) // pictures read on workers
        TestSupport::waitUntil([&] { return keeper.launched(); });
}

inline void launched(Storage &storage, ListKeeper &keeper)
{
    keeper.launch();
    launchOver(storage, keeper);
}

// A store and its keeper on a storage, launched: one machine of a test of several.
struct OpenSheet {
    std::unique_ptr<ListStore> store;
    std::unique_ptr<ListKeeper> keeper;

    OpenSheet(Storage &storage, ImageCache &images, std::shared_ptr<Scheduler> scheduler,
              std::function<void(const QString &)> journal = [](const QString &) {})
    {
        ListStore::Parts parts;
        parts.scheduler = scheduler;
        parts.random = std::make_shared<SystemRandom>();
        parts.play = [](ListStore::Sound) {};
        parts.journal = journal;
        store = std::make_unique<ListStore>(parts);
        ListKeeper::Parts keeping = keeperParts(storage, *store, images, std::move(scheduler));
        keeping.journal = std::move(journal);
        keeping.readPictures = PictureReading::atOnce();
        keeper = std::make_unique<ListKeeper>(keeping);
        launched(storage, *keeper);
    }
    ~OpenSheet()
    {
        keeper.reset();
        store.reset();
    }
};

// The list a launch on that storage opens on, as the store shows it once the launch is over.
inline WishList openedAtLaunch(Storage &storage)
{
    ImageCache images{{.imagesFolder = [&storage] { return storage.folders().images(); }, .read = PictureReading::atOnce()}};
    const OpenSheet sheet(storage, images, std::make_shared<ManualScheduler>());
    return sheet.store->list();
}

// A store on a storage in a temporary folder, with a manual scheduler, scripted draws and
// recorded sounds, journal lines and published changes.
struct StoreFixture : ::testing::Test {
    struct Emission {
        QString what; // "list", "selection", "fresh", "crumpling", "toast"
        AnimationSpec animation;
    };

    QTemporaryDir folder;
    std::vector<QString> journal;
    std::mutex journalLock; // the storage notes on its writer, the store on the GUI thread
    std::unique_ptr<QSettings> settings;
    SerialQueue writer; // the storages' writer
    std::unique_ptr<Storage> storage;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
    std::vector<ListStore::Sound> sounds;
    std::vector<Emission> emissions;
    QUndoStack undo;
    ImageCache images{{.imagesFolder = [this] { return storage->folders().images(); }, .read = PictureReading::atOnce()}};
    std::unique_ptr<ListStore> store;
    std::unique_ptr<ListKeeper> keeper;
    std::unique_ptr<PictureImport> pictures; // on store, with the same journal and scheduler
    std::unique_ptr<QThreadPool> workers = WorkerPool::makeWorkers(); // ends first, its work with it

    // A journal line, from any thread.
    void note(const QString &line)
    {
        const std::lock_guard guard(journalLock);
        journal.push_back(line);
    }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Storage::Settings configuration;
        Storage::Parts storageParts;
        configuration.localFolder = folder.filePath(QStringLiteral("Hollyquill"));
        settings = std::make_unique<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        storageParts.settings = settings.get();
        storageParts.clock = std::make_shared<SystemClock>();
        storageParts.writer = &writer;
        storageParts.journal = [this](const QString &line) { note(line); };
        storage = std::make_unique<Storage>(configuration, storageParts);
    }

    void TearDown() override
    {
        pictures.reset();
        keeper.reset();
        store.reset();
    }

    // Saves list as the open one and makes the store on it; the undo stack is handed over unless told.
    void open(const WishList &list, bool withUndo = true)
    {
        storage->files().save(list);
        storage->record().set(list.id);
        makeStore(withUndo);
    }

    // Reading at once, and the application's resolving, cutting out and keeping pictures, where a group of
    // tests gave none; a fetch that finds nothing.
    void withPictureTools(ListKeeper::Parts &parts, PictureImport::Parts &importing)
    {
        if (!parts.readPictures)
            parts.readPictures = PictureReading::atOnce();
        if (!importing.readPictures)
            importing.readPictures = PictureReading::atOnce();
        if (!importing.fetch)
            importing.fetch = [](const QUrl &, QObject *, PageScraper::FetchDone done) { done(std::nullopt); };
        if (!importing.resolve)
            importing.resolve = ImageIntake::resolver(importing.fetch, *workers);
        if (!importing.saveImage)
            importing.saveImage = [into = storage.get()](const QByteArray &data, const QString &extension) {
                return into->saveImage(data, extension);
            };
        if (!importing.cutOut)
            importing.cutOut = CutoutMaker::preparer(importing.saveImage, nullptr, nullptr, *workers);
    }

    // Further services a group of tests fills in.
    virtual void addStoreParts(ListStore::Parts &) {}
    virtual void addParts(ListKeeper::Parts &) {}
    virtual void addImportParts(PictureImport::Parts &) {}

    // The store and its keeper on the storage, the keeper launched and its list shown (see launchNow()).
    void makeStore(bool withUndo = true, bool launching = true)
    {
        ListStore::Parts parts;
        parts.scheduler = scheduler;
        parts.random = random;
        parts.play = [this](ListStore::Sound sound) { sounds.push_back(sound); };
        parts.journal = [this](const QString &line) { note(line); };
        addStoreParts(parts);
        store = std::make_unique<ListStore>(parts);
        ListKeeper::Parts keeping = keeperParts(*storage, *store, images, scheduler);
        keeping.journal = [this](const QString &line) { note(line); };
        addParts(keeping);
        PictureImport::Parts importing;
        importing.journal = [this](const QString &line) { note(line); };
        addImportParts(importing);
        withPictureTools(keeping, importing);
        keeper = std::make_unique<ListKeeper>(keeping);
        pictures = std::make_unique<PictureImport>(*store, *keeping.images, *scheduler, importing);
        if (withUndo)
            store->setUndoStack(&undo);
        record();
        if (launching)
            launchNow();
    }

    // Records what the store publishes from now.
    void record()
    {
        QObject::connect(store.get(), &ListStore::listChanged,
                         [this](const WishList &, const AnimationSpec &a) {
                             emissions.push_back({QStringLiteral("list"), a});
                         });
        QObject::connect(&store->sheet(), &SheetState::selectionChanged,
                         [this](const std::optional<QUuid> &, const AnimationSpec &a) {
                             emissions.push_back({QStringLiteral("selection"), a});
                         });
        QObject::connect(&store->sheet(), &SheetState::freshIDsChanged,
                         [this](const QSet<QUuid> &, const AnimationSpec &a) {
                             emissions.push_back({QStringLiteral("fresh"), a});
                         });
        QObject::connect(&store->sheet(), &SheetState::crumplingIDsChanged,
                         [this](const QSet<QUuid> &, const AnimationSpec &a) {
                             emissions.push_back({QStringLiteral("crumpling"), a});
                         });
        QObject::connect(store.get(), &ListStore::toastChanged,
                         [this](const std::optional<ListStore::Toast> &, const AnimationSpec &a) {
                             emissions.push_back({QStringLiteral("toast"), a});
                         });
    }

    // The keeper launched until its list shows; what the launch published is not counted.
    void launchNow()
    {
        beforeLaunch();
        launched(*storage, *keeper);
        afterLaunch();
        emissions.clear();
    }
    // Around the launch, for tests that hold the pictures' reads once the sheet shows.
    virtual void beforeLaunch() {}
    virtual void afterLaunch() {}

    // The animation of the last emission of that value, if any.
    std::optional<AnimationSpec> lastAnimation(const QString &what) const
    {
        for (auto it = emissions.rbegin(); it != emissions.rend(); ++it) {
            if (it->what == what)
                return it->animation;
        }
        return std::nullopt;
    }

    int emitted(const QString &what) const
    {
        return int(std::count_if(emissions.begin(), emissions.end(),
                                 [&](const Emission &e) { return e.what == what; }));
    }

    // What the list file holds now, read straight from the disk.
    std::optional<WishList> onDisk(const QUuid &id) const
    {
        storage->files().flush();
        QFile file(storage->folders().listPath(id));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return ListCoding::decode(file.readAll(), id);
    }

    void advance(int ms) { scheduler->advance(std::chrono::milliseconds(ms)); }

    // What the writer, and then the GUI thread, have still to do, done.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            storage->files().flush();
            QCoreApplication::sendPostedEvents();
        }
    }
};

// A list of three gifts and two stickers with whole-second dates, so that it survives the file.
inline WishList sampleList()
{
    using namespace ModelSamples;
    WishList list = WishList::makeNew();
    list.id = uuid("00000000-0000-4000-8000-000000000001");
    list.title = QStringLiteral("Ma liste");
    list.greeting = QStringLiteral("Cher Père Noël,");
    list.message = QStringLiteral("Je voudrais");
    list.signature = QStringLiteral("Léa");
    list.items = {gift("00000000-0000-4000-8000-00000000000A", QStringLiteral("Robot")),
                  gift("00000000-0000-4000-8000-00000000000B", QStringLiteral("Poupée")),
                  gift("00000000-0000-4000-8000-00000000000C", QStringLiteral("Train"))};
    list.items[0].center = {120, 300};
    list.items[1].center = {300, 420};
    list.items[2].center = {480, 600};
    list.stickers = {sticker("00000000-0000-4000-8000-0000000000A1", StickerKind::heart),
                     sticker("00000000-0000-4000-8000-0000000000A2", StickerKind::moon)};
    list.stickers[1].center = {500, 200};
    return list;
}

inline QUuid giftA()
{
    return ModelSamples::uuid("00000000-0000-4000-8000-00000000000A");
}
inline QUuid giftB()
{
    return ModelSamples::uuid("00000000-0000-4000-8000-00000000000B");
}
inline QUuid giftC()
{
    return ModelSamples::uuid("00000000-0000-4000-8000-00000000000C");
}
inline QUuid stickerA()
{
    return ModelSamples::uuid("00000000-0000-4000-8000-0000000000A1");
}
inline QUuid stickerB()
{
    return ModelSamples::uuid("00000000-0000-4000-8000-0000000000A2");
}

// The bytes of a real picture of that size, encoded by Qt.
inline QByteArray pictureBytes(int width, int height, const char *format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A cut-out as the cut-out maker hands it back.
inline CutoutMaker::Prepared prepared(const QString &fileName, double aspect = 1)
{
    CutoutMaker::Prepared p;
    p.fileName = fileName;
    p.image = QImage(40, int(40 / aspect), QImage::Format_ARGB32_Premultiplied);
    p.image.fill(Qt::red);
    p.aspect = aspect;
    p.polygon = {{0.1, 0.2}, {0.9, 0.25}, {0.5, 0.95}};
    return p;
}
