// Two copies of the application on one folder (a network folder, or a sync client that writes in
// place): each has its own storage, store and folder watcher, driven as the application drives them.
#include "ListStoreFixture.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <mutex>

namespace {

// One running copy of the application on the shared folder.
struct Copy {
    Copy(const QString &folder, const QString &settingsPath)
    {
        settings = std::make_unique<QSettings>(settingsPath, QSettings::IniFormat);
        Storage::Settings configuration;
        Storage::Parts storageParts;
        configuration.localFolder = folder;
        storageParts.settings = settings.get();
        storageParts.clock = std::make_shared<SystemClock>();
        storageParts.writer = &writer;
        storageParts.journal = [this](const QString &line) { note(line); };
        configuration.changeDelayMs = 20;
        storage = std::make_unique<Storage>(std::move(configuration), std::move(storageParts));
        images = std::make_unique<ImageCache>(
            ImageCache::Parts{.imagesFolder = [s = storage.get()] { return s->folders().images(); }, .read = PictureReading::atOnce()});
        sheet = std::make_unique<OpenSheet>(*storage, *images, scheduler, [this](const QString &line) { note(line); });
        store = sheet->store.get();
        keeper = sheet->keeper.get();
        // As the application does at start-up.
        storage->changes().setOnChange([k = keeper] { k->syncFromDisk(); });
    }
    ~Copy()
    {
        storage->changes().setOnChange(nullptr);
        sheet.reset();
    }

    QStringList journal;
    std::mutex journalLock; // the storage notes on its writer, the store on the GUI thread

    void note(const QString &line)
    {
        const std::lock_guard guard(journalLock);
        journal.append(line);
    }
    std::unique_ptr<QSettings> settings;
    SerialQueue writer; // each copy has its own
    std::unique_ptr<Storage> storage;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::unique_ptr<ImageCache> images;
    std::unique_ptr<OpenSheet> sheet;
    ListStore *store = nullptr;
    ListKeeper *keeper = nullptr;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSet<QUuid> giftIds(const WishList &list)
{
    QSet<QUuid> ids;
    for (const WishItem &item : list.items)
        ids.insert(item.id);
    return ids;
}

class SharedFolder : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString folder() const { return root.filePath(QStringLiteral("partage")); }

    // A gift as a picture import would add it.
    static WishItem newGift(int n)
    {
        WishItem gift;
        gift.id = QUuid::createUuid();
        gift.imageFile = ListCoding::uuidText(gift.id) + QStringLiteral(".png");
        gift.title = QStringLiteral("Cadeau %1").arg(n);
        gift.center = {100.0 + 10 * (n % 40), 200.0 + 5 * (n % 60)};
        gift.addedAt = ModelSamples::utc(2025, 12, 1, 8, 0, 0);
        return gift;
    }

    static void add(Copy &copy, const WishItem &gift)
    {
        copy.store->commit(QStringLiteral("Ajouter un cadeau"), AnimationSpec::none(),
                           [&](WishList &list) { list.items.push_back(gift); });
    }
};

} // namespace

// Each copy adds a gift and both autosaves fall due at the same instant: whichever file lands
// second must not take the first one's gift away, on disk or on either sheet.
TEST_F(SharedFolder, TwoCopiesSavingAtTheSameInstantKeepEveryGift)
{
    Copy first(folder(), root.filePath(QStringLiteral("premier.ini")));
    first.storage->files().flush(); // the list it made and its record are there for the second copy
    Copy second(folder(), root.filePath(QStringLiteral("second.ini")));
    ASSERT_EQ(first.store->list().id, second.store->list().id) << "both open the recorded list";
    const QUuid id = first.store->list().id;

    QSet<QUuid> added;
    const auto settled = [&] {
        for (Copy *copy : {&first, &second})
            copy->scheduler->advance(ListKeeper::autosaveDelay); // saves the merges taken in
        return giftIds(first.store->list()) == added && giftIds(second.store->list()) == added;
    };
    constexpr int rounds = 25;
    for (int round = 0; round < rounds; ++round) {
        const WishItem mine = newGift(2 * round), theirs = newGift(2 * round + 1);
        add(first, mine);
        add(second, theirs);
        added << mine.id << theirs.id;
        first.scheduler->advance(ListKeeper::autosaveDelay);
        second.scheduler->advance(ListKeeper::autosaveDelay);
        ASSERT_TRUE(TestSupport::waitUntil(settled, 5000))
            << "round " << round << ": the first copy holds " << giftIds(first.store->list()).size()
            << " gifts, the second " << giftIds(second.store->list()).size() << " of " << added.size();
    }
    first.storage->files().flush();
    second.storage->files().flush();
    EXPECT_EQ(giftIds(*first.storage->files().load(id)), added);
    EXPECT_EQ(first.store->list(), second.store->list());
}

// Three copies each fill a sheet (60 gifts) at once. Merged, the list holds more than a file may: what
// fits stays in it, the rest goes into a list of its own beside it, and the copy that merged it says so.
// Every gift of every copy is in a list file that reads. Until the mend the writer wrote the 180 gifts
// into one file, which every copy then refused as damaged, and 120 gifts left every sheet.
TEST_F(SharedFolder, ThreeFullSheetsMergedKeepEveryGiftInFilesThatRead)
{
    Copy first(folder(), root.filePath(QStringLiteral("premier.ini")));
    first.storage->files().flush();
    Copy second(folder(), root.filePath(QStringLiteral("second.ini")));
    Copy third(folder(), root.filePath(QStringLiteral("troisieme.ini")));
    Copy *copies[] = {&first, &second, &third};
    QStringList toasts;
    for (Copy *copy : copies)
        QObject::connect(copy->store, &ListStore::toastChanged,
                         [&toasts](const std::optional<ListStore::Toast> &toast, const AnimationSpec &) {
                             if (toast)
                                 toasts << toast->text;
                         });
    QSet<QUuid> added;
    int n = 0;
    for (Copy *copy : copies) {
        std::vector<WishItem> sheet;
        for (std::size_t i = 0; i < ListCoding::Limits::sheetGifts; ++i)
            sheet.push_back(newGift(n++));
        copy->store->commit(QStringLiteral("Ajouter un cadeau"), AnimationSpec::none(), [&](WishList &list) {
            list.items.insert(list.items.end(), sheet.begin(), sheet.end());
        });
        for (const WishItem &gift : sheet)
            added << gift.id;
    }
    for (Copy *copy : copies)
        copy->scheduler->advance(ListKeeper::autosaveDelay);

    // Every gift in the lists folder, in files that read, and the three sheets alike.
    const auto inFiles = [&] {
        QSet<QUuid> found;
        const QDir lists(first.storage->folders().lists());
        for (const QString &name : lists.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            try {
                found += giftIds(ListCoding::decode(readAll(lists.filePath(name))));
            } catch (const ListCoding::DecodeError &error) {
                ADD_FAILURE() << name.toStdString() << " does not read: " << error.what();
                return QSet<QUuid>{};
            }
        }
        return found;
    };
    const auto settled = [&] {
        for (Copy *copy : copies) {
            copy->scheduler->advance(ListKeeper::autosaveDelay);
            copy->storage->files().flush();
        }
        return first.store->list() == second.store->list() && second.store->list() == third.store->list() &&
               inFiles() == added;
    };
    ASSERT_TRUE(TestSupport::waitUntil(settled, 10000))
        << inFiles().size() << " gifts of " << added.size() << " in the files; the sheets hold "
        << first.store->list().items.size() << ", " << second.store->list().items.size() << ", "
        << third.store->list().items.size();
    EXPECT_EQ(first.store->list().items.size(), ListCoding::Limits::gifts);
    // Two copies that split at the same moment each write what followed: a gift may then be in two
    // lists, never in none.
    EXPECT_GE(first.storage->files().count(), 2);
    EXPECT_TRUE(toasts.contains(QStringLiteral("Ta liste ne tenait plus sur une feuille : la suite est dans « Mes listes ».")))
        << toasts.join(" | ").toStdString();
}

// Three copies each fill a sheet at once; the copy whose save split the list moves one of the gifts the
// split took off it before its sheet has taken the file in, its save going before or after its next look.
// Until the mend the gift counted as changed here and removed elsewhere: it went back into the list, a
// second "(suite)" followed, and the gift was in two lists.
TEST_F(SharedFolder, AGiftMovedBeforeTheSplitIsTakenInStaysInOneList)
{
    for (const bool savedFirst : {true, false}) {
        SCOPED_TRACE(savedFirst ? "saved before the look" : "looked before the save");
        QTemporaryDir here;
        const QString shared = here.filePath(QStringLiteral("partage"));
        std::vector<std::unique_ptr<Copy>> copies;
        for (const char *name : {"a.ini", "b.ini", "c.ini"}) {
            copies.push_back(std::make_unique<Copy>(shared, here.filePath(QString::fromLatin1(name))));
            copies.back()->storage->files().flush();
        }
        QSet<QUuid> added;
        int n = 0;
        for (auto &copy : copies) {
            for (std::size_t i = 0; i < ListCoding::Limits::sheetGifts; ++i) {
                const WishItem gift = newGift(n++);
                add(*copy, gift);
                added << gift.id;
            }
            copy->scheduler->advance(ListKeeper::autosaveDelay);
            copy->storage->files().flush();
        }
        Copy &last = *copies.back();
        const auto files = [&] {
            std::vector<WishList> lists;
            const QDir dir(last.storage->folders().lists());
            for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files))
                lists.push_back(ListCoding::decode(readAll(dir.filePath(name))));
            return lists;
        };
        const std::vector<WishList> split = files();
        ASSERT_EQ(split.size(), 2u);
        const WishList &following = split[0].items.size() < split[1].items.size() ? split[0] : split[1];
        const QSet<QUuid> moved = giftIds(following) & giftIds(last.store->list());
        ASSERT_FALSE(moved.isEmpty());
        last.store->commit(QStringLiteral("Déplacer"), AnimationSpec::none(), [&](WishList &list) {
            for (WishItem &item : list.items)
                if (moved.contains(item.id))
                    item.center.x += 10;
        });
        if (savedFirst) {
            last.scheduler->advance(ListKeeper::autosaveDelay);
            last.storage->files().flush();
        }
        for (int round = 0; round < 3; ++round) {
            for (auto &copy : copies) {
                QCoreApplication::sendPostedEvents();
                copy->keeper->syncFromDisk();
                copy->storage->files().flush();
                QCoreApplication::sendPostedEvents();
                copy->scheduler->advance(ListKeeper::autosaveDelay);
                copy->storage->files().flush();
            }
        }
        QHash<QUuid, int> seen;
        for (const WishList &list : files())
            for (const WishItem &gift : list.items)
                ++seen[gift.id];
        int twice = 0;
        for (const QUuid &id : std::as_const(added)) {
            EXPECT_TRUE(seen.contains(id));
            twice += seen.value(id) > 1;
        }
        EXPECT_EQ(twice, 0) << "gifts in two lists";
        EXPECT_EQ(files().size(), 2u);
    }
}
