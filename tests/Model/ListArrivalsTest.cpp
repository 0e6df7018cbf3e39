// Lists that arrive on the sheet while it is edited: a conflict copy taken in, the cloud folder switched
// with an edit on each side. On the real store and storage, the pictures read ahead held as a slow disk
// holds them.
#include "ListStoreFixture.h"
#include "HeldReads.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSettings>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct ConflictCopies : StoreFixture {
    HeldReads held;

    void addParts(ListKeeper::Parts &parts) override { parts.readPictures = held.read(); }
    void beforeLaunch() override { held.holding = false; }
    void afterLaunch() override { held.holding = true; }

    // Lets everything asked run its course: writes, their outcomes, the looks they lead to, the reads.
    void settle()
    {
        for (int round = 0; round < 4; ++round) {
            storage->files().flush();
            QCoreApplication::sendPostedEvents();
            held.answer();
            advance(int(ListKeeper::autosaveDelay.count()));
        }
    }

    static bool holds(const std::optional<WishList> &list, const QUuid &id)
    {
        return list && (std::any_of(list->items.begin(), list->items.end(),
                                    [&](const WishItem &g) { return g.id == id; }) ||
                        std::any_of(list->stickers.begin(), list->stickers.end(),
                                    [&](const Sticker &s) { return s.id == id; }));
    }
};

} // namespace

// Another machine's sync client left a copy of the open list holding a gift of its own. While the sheet
// reads that gift's picture ahead, the child adds a sticker and the autosave runs: whether the union of
// the copy was written before that save was asked or after it, the gift and the sticker both end on disk
// and on the sheet, and the copy goes.
TEST_F(ConflictCopies, ACopyTakenInWhileTheSheetReadsAheadLosesNothing)
{
    for (const bool unionWrittenFirst : {true, false}) {
        SCOPED_TRACE(unionWrittenFirst ? "the union written before the sheet's save"
                                       : "the sheet's save asked first");
        WishList list = sampleList();
        list.id = QUuid::createUuid();
        open(list);
        storage->files().flush();
        WishItem sledge = ModelSamples::gift("00000000-0000-4000-8000-0000000000E1", QStringLiteral("Luge"));
        sledge.imageFile = storage->saveImage(pictureBytes(40, 30), QStringLiteral("png"));
        WishList copy = list;
        copy.items.push_back(sledge);
        const QString copyPath =
            storage->folders().lists() + '/' + ListCoding::uuidText(list.id) + QStringLiteral(" 2.json");
        QFile file(copyPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ListCoding::encode(copy));
        file.close();

        keeper->syncFromDisk();
        ASSERT_EQ(held.asked.size(), 1u) << "the sheet reads the copy's picture ahead";
        if (unionWrittenFirst)
            storage->files().flush();
        store->addSticker(StickerKind::bell);
        const QUuid bell = store->list().stickers.back().id;
        advance(int(ListKeeper::autosaveDelay.count()));
        settle();

        EXPECT_TRUE(holds(onDisk(list.id), sledge.id)) << "the copy's gift left the file";
        EXPECT_TRUE(holds(onDisk(list.id), bell)) << "the sheet's sticker left the file";
        EXPECT_TRUE(holds(store->list(), sledge.id)) << "the copy's gift left the sheet";
        EXPECT_TRUE(holds(store->list(), bell)) << "the sheet's sticker left the sheet";
        EXPECT_FALSE(QFile::exists(copyPath));
    }
}

namespace {

// One machine of the family: its own folder, settings and writer, a storage on the shared cloud root
// (adopted at launch) and a store on it.
struct Machine {
    QSettings settings;
    SerialQueue writer;
    std::unique_ptr<Storage> storage;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    ImageCache images{{.imagesFolder = [this] { return storage->folders().images(); }, .read = PictureReading::atOnce()}};
    std::unique_ptr<OpenSheet> sheet;
    ListStore *store = nullptr;
    ListKeeper *keeper = nullptr;

    Machine(const QString &home, const QString &cloudRoot)
        : settings(home + QStringLiteral("/reglages.ini"), QSettings::IniFormat)
    {
        Storage::Settings c;
        Storage::Parts storageParts;
        c.localFolder = home + QStringLiteral("/local");
        c.cloudRoot = cloudRoot;
        storageParts.settings = &settings;
        storageParts.clock = std::make_shared<SystemClock>();
        storageParts.writer = &writer;
        storageParts.journal = [](const QString &) {};
        storage = std::make_unique<Storage>(std::move(c), std::move(storageParts));
        sheet = std::make_unique<OpenSheet>(*storage, images, scheduler);
        store = sheet->store.get();
        keeper = sheet->keeper.get();
    }
    ~Machine()
    {
        sheet.reset();
        storage.reset();
    }

    // An edit on the sheet, saved.
    void edit(const std::function<void(WishList &)> &change)
    {
        store->commit(QStringLiteral("Changer"), AnimationSpec::none(), change);
        scheduler->advance(ListKeeper::autosaveDelay);
        storage->files().flush();
    }

    void switchCloud(bool on)
    {
        keeper->setICloudSync(on);
        storage->files().flush();
        ASSERT_TRUE(TestSupport::waitUntil([this] { return store->busyCount() == 0; }));
        ASSERT_EQ(storage->folders().isInCloud(), on);
    }
};

void dateBack(const QString &path, qint64 seconds)
{
    const struct timespec when {
        time_t(QDateTime::currentSecsSinceEpoch() - seconds), 0
    };
    const struct timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.toUtf8().constData(), times, 0), 0);
}

QStringList titles(const std::optional<WishList> &list)
{
    QStringList names;
    for (const WishItem &gift : list.value_or(WishList{}).items)
        names.append(gift.title);
    names.sort();
    return names;
}

std::optional<WishList> fileAt(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ListCoding::decode(file.readAll());
}

} // namespace

// Two machines share the cloud folder; here switches synchronisation off. The other machine edits the
// list in the cloud folder, here edits it a minute later, and switches synchronisation on again: both
// edits are kept, here and at the other machine's next look (before the mend the newer file replaced
// the other, and that look then took the other machine's gift as removed here). A gift removed on one
// side while the other changed nothing stays removed.
TEST(CloudSwitchEdits, AnEditOnEachSideIsKeptByBothMachines)
{
    using Edit = std::function<void(WishList &)>;
    const auto add = [](const char *id, const QString &title) -> Edit {
        return [=](WishList &l) { l.items.push_back(ModelSamples::gift(id, title)); };
    };
    const auto removeGift = [](const QString &title) -> Edit {
        return
            [=](WishList &l) { std::erase_if(l.items, [&](const WishItem &g) { return g.title == title; }); };
    };
    struct Case {
        const char *name;
        Edit there, here; // none: nothing changed on that side
        QStringList kept;
    };
    const std::vector<Case> cases = {
        {"a gift added on each side",
         add("00000000-0000-4000-8000-0000000000E1", "Luge"),
         add("00000000-0000-4000-8000-0000000000E2", "Vélo"),
         {"Luge", "Poupée", "Robot", "Train", "Vélo"}},
        {"a gift removed there, nothing changed here", removeGift("Poupée"), {}, {"Robot", "Train"}},
        {"a gift removed here, nothing changed there", {}, removeGift("Train"), {"Poupée", "Robot"}},
        {"a gift removed there, one added here",
         removeGift("Poupée"),
         add("00000000-0000-4000-8000-0000000000E2", "Vélo"),
         {"Robot", "Train", "Vélo"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString cloudRoot = root.filePath(QStringLiteral("Nextcloud"));
        const QString cloudLists = cloudRoot + QStringLiteral("/Hollyquill/listes");
        QDir().mkpath(cloudLists);
        const WishList shared = sampleList();
        const QString cloudFile =
            cloudLists + '/' + ListCoding::uuidText(shared.id) + QStringLiteral(".json");
        {
            QFile file(cloudFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(ListCoding::encode(shared));
        }
        dateBack(cloudFile, 300); // written some minutes ago
        Machine here(root.filePath(QStringLiteral("ici")), cloudRoot);
        Machine there(root.filePath(QStringLiteral("la-bas")), cloudRoot);
        ASSERT_TRUE(here.storage->folders().isInCloud() && there.storage->folders().isInCloud());
        ASSERT_EQ(here.store->list(), shared);
        ASSERT_EQ(there.store->list(), shared);

        here.switchCloud(false);
        if (c.there) {
            there.edit(c.there);
            dateBack(cloudFile, 120);
        }
        if (c.here) {
            here.edit(c.here); // a minute later, with synchronisation off
            dateBack(here.storage->folders().listPath(shared.id), 60);
        }
        here.switchCloud(true);
        here.storage->files().flush();
        EXPECT_EQ(titles(fileAt(cloudFile)), c.kept);
        EXPECT_EQ(titles(here.store->list()), c.kept);

        there.keeper->syncFromDisk(); // the other machine's next look
        there.storage->files().flush();
        EXPECT_EQ(titles(there.store->list()), c.kept);
        EXPECT_EQ(titles(fileAt(cloudFile)), c.kept);
    }
}
