// Where the open list's roads meet its files: a list asked while another is on its way, a refused save
// once the folder takes writes again, a rescue that does not read, a list the reader would refuse, and a
// launch whose folder is still being settled. On the real store, keeper and storage.
#include "HeldReads.h"
#include "Model/ListShelves.h"
#include "StorageProbe.h"
#include "StoreTroubleFixture.h"

#include <QDirIterator>
#include <condition_variable>

namespace {

class KeeperSeams : public StoreTrouble {
protected:
    HeldReads held;

    void addParts(ListKeeper::Parts &parts) override { parts.readPictures = held.read(); }
    void beforeLaunch() override { held.holding = false; }
    void afterLaunch() override { held.holding = true; }

    // A saved list of one gift whose picture is a file: opening it reads that picture.
    WishList pictured(const QString &title)
    {
        WishList list = WishList::makeNew();
        list.title = title;
        WishItem gift = ModelSamples::gift("00000000-0000-4000-8000-000000000001", title);
        gift.id = QUuid::createUuid();
        gift.imageFile = storage->saveImage(pictureBytes(40, 30), QStringLiteral("png"));
        list.items.push_back(gift);
        storage->files().save(list);
        storage->files().flush();
        return list;
    }
};

} // namespace

// The child opens a list whose pictures are still being read, then makes a new list or deletes the open
// one: the last ask is what the sheet shows. Until the mend the list on its way replaced the new one once
// its pictures came (3 of 3 tries by hand).
TEST_F(KeeperSeams, TheLatestAskWinsOverAListOnItsWay)
{
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "the open list deleted" : "a new list");
        const WishList open = startOnSample();
        const WishList onItsWay = pictured(QStringLiteral("En route"));
        QFile older(storage->folders().listPath(onItsWay.id));
        ASSERT_TRUE(older.open(QIODevice::ReadWrite));
        ASSERT_TRUE(older.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        older.close();
        WishList newest = WishList::makeNew(); // what replaces the open list deleted
        newest.title = QStringLiteral("La plus récente");
        storage->files().save(newest);
        settle();
        keeper->openList(onItsWay.id);
        ASSERT_FALSE(held.asked.empty()) << "its picture is read";
        if (deleting)
            keeper->deleteList(open.id);
        else
            keeper->createList();
        settle();
        held.answer();
        settle();
        EXPECT_NE(store->list().id, onItsWay.id);
        EXPECT_NE(store->list().id, open.id);
        if (deleting) {
            EXPECT_EQ(store->list().id, newest.id);
        }
        EXPECT_EQ(storage->record().current(), store->list().id);
        EXPECT_EQ(store->busyCount(), 0);
    }
}

// The lists folder refuses a save, then takes writes again: the file catches up with the sheet within
// seconds, with no edit to set it off, and the sheet says so. Until the mend the file held one gift
// less than the sheet until the next change (90 s by hand).
TEST_F(KeeperSeams, ASaveRefusedIsTriedAgainSoonAfterTheFolderTakesWrites)
{
    for (const TestSupport::DiskTrouble &c : TestSupport::refusingDisks()) {
        SCOPED_TRACE(c.what);
        const WishList list = startOnSample();
        QString why;
        std::shared_ptr<void> trouble = c.make(storage->folders().lists(), why);
        if (!trouble) {
            std::cout << "skipped " << c.what << ": " << why.toStdString() << std::endl;
            continue;
        }
        const auto titleOnDisk = [&] { return onDisk(list.id).value_or(WishList{}).title; };
        edit(QStringLiteral("Refusée"));
        ASSERT_NE(titleOnDisk(), QStringLiteral("Refusée"));
        trouble.reset();
        for (int waited = 0; waited < 5000 && titleOnDisk() != QStringLiteral("Refusée"); waited += 250) {
            advance(250);
            settle();
        }
        EXPECT_EQ(titleOnDisk(), QStringLiteral("Refusée")) << "within 5 s of the folder taking writes";
        EXPECT_EQ(toasts.value(toasts.size() - 1), QStringLiteral("Ça y est, ta liste est de nouveau enregistrée 👍"));
        keeper.reset();
        store.reset();
    }
}

// A rescue the last quit left that no longer reads as a list (a disk's garbage) is set aside like any
// unreadable list, told once, and not read again at the next launch. Until the mend it was passed over
// without a word at every launch.
TEST_F(KeeperSeams, ADamagedRescueIsSetAsideAndToldOnce)
{
    freshFolder();
    const QString rescue = storage->kept().rescueFolders().value(0) + QLatin1Char('/') +
                           ListCoding::uuidText(QUuid::createUuid()) + QStringLiteral("-1700000000.json");
    put(rescue, QByteArray("{\"title\": \"coupée"));
    start();
    settle();
    ASSERT_EQ(notices.size(), 1) << notices.join(" | ").toStdString();
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Ta liste est abîmée"))) << notices[0].toStdString();
    EXPECT_TRUE(journaled(QStringLiteral("liste mise à l'abri illisible, mise de côté")));
    EXPECT_FALSE(QFile::exists(rescue));
    EXPECT_EQ(QDir(local()).entryList({"liste-illisible-*.json"}, QDir::Files).size(), 1);

    keeper.reset();
    store.reset();
    start(); // the next launch
    settle();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(" | ").toStdString();
}

namespace {

// A list of a few gifts whose message takes more bytes than a file may hold.
WishList heaviest()
{
    WishList list = withGifts(3);
    list.message = QString(ListCoding::Limits::fileBytes / 5, QChar(1)); // each written as \u0001
    return list;
}

} // namespace

// The writer holds what it writes to the reader's limits, all of them: over-long texts and outlines are
// cut (and the child told), so that no file it writes takes more bytes than the reader reads. Until the
// mend only the counts were checked, and such a list was written whole and could not be read back.
TEST_F(KeeperSeams, TheWriterNeverWritesWhatItsReaderRefuses)
{
    const WishList open = startOnSample();
    WishList long_ = open;
    long_.title = QString(ListCoding::Limits::textLength + 10, QLatin1Char('a'));
    long_.items[0].price = QString(3 * ListCoding::Limits::textLength, QLatin1Char('9'));
    long_.items[0].cutPolygon.assign(ListCoding::Limits::polygonPoints + 300, Point{0.5, 0.5});
    const WishList heavy = heaviest();
    ASSERT_FALSE(ListCoding::fitsBytes(ListCoding::encode(heavy)));
    for (const WishList &list : {long_, heavy}) {
        keeper->save(list);
        settle();
        std::optional<WishList> read;
        EXPECT_NO_THROW(read = onDisk(list.id));
        ASSERT_TRUE(read);
        EXPECT_TRUE(ListCoding::fits(*read));
    }
    EXPECT_EQ(onDisk(open.id)->title.size(), ListCoding::Limits::textLength);
    EXPECT_TRUE(toasts.contains(QStringLiteral(
        "Certains textes de ta liste étaient trop longs pour une feuille : je les ai raccourcis.")));
    // Every gift of the heavy list is in a file that reads.
    QSet<QUuid> written;
    for (const ListShelves::Summary &summary : ListShelves::summaries(storage->files())) {
        const std::optional<WishList> list = onDisk(summary.id);
        for (const WishItem &gift : list.value_or(WishList{}).items)
            written.insert(gift.id);
    }
    for (const WishItem &gift : heavy.items)
        EXPECT_TRUE(written.contains(gift.id));
}

namespace {

// Holds a storage's writer until released, or for two seconds at most.
class ShortGate {
public:
    explicit ShortGate(Storage &storage)
    {
        storage.files().afterWrites([this] {
            std::unique_lock held(lock_);
            change_.wait_for(held, std::chrono::seconds(2), [&] { return open_; });
            timedOut_ = !open_;
        });
    }
    ~ShortGate() { release(); }
    void release()
    {
        {
            std::lock_guard held(lock_);
            open_ = true;
        }
        change_.notify_all();
    }
    bool timedOut()
    {
        std::lock_guard held(lock_);
        return timedOut_;
    }

private:
    std::mutex lock_;
    std::condition_variable change_;
    bool open_ = false;
    bool timedOut_ = false;
};

} // namespace

// The launch adopts the cloud folder, and merges what both folders hold, on the writer: the GUI thread
// goes on meanwhile, and the list arrives once it is done. Until the mend the merge ran on the GUI thread
// before the window (1.15–1.41 s for 30 lists of 1 MB on each side).
TEST_F(KeeperSeams, TheLaunchWaitsForNoFolderWork)
{
    const QString cloudRoot = folder.filePath(QStringLiteral("Nextcloud"));
    QDir().mkpath(cloudRoot + QStringLiteral("/Hollyquill/listes"));
    const WishList there = sampleList();
    put(cloudRoot + QStringLiteral("/Hollyquill/listes/") + ListCoding::uuidText(there.id) + QStringLiteral(".json"),
        ListCoding::encode(there));
    freshFolder(); // a storage made as the application makes it, on a local folder
    pictures.reset();
    keeper.reset();
    store.reset();
    storage.reset();
    Storage::Settings configuration;
    configuration.localFolder = folder.filePath(QStringLiteral("dossier-nuage"));
    configuration.cloudRoot = cloudRoot;
    Storage::Parts storageParts;
    storageParts.settings = settings.get();
    storageParts.clock = std::make_shared<SystemClock>();
    storageParts.journal = [this](const QString &line) { note(line); };
    storageParts.writer = &writer;
    storage = std::make_unique<Storage>(configuration, storageParts);
    makeStore(true, false);
    held.holding = false;
    {
        ShortGate gate(*storage);
        keeper->launch();
        EXPECT_FALSE(gate.timedOut()) << "the launch waited for the writer";
        EXPECT_FALSE(keeper->launched());
        EXPECT_GT(store->busyCount(), 0) << "the sheet says it is busy meanwhile";
    }
    launchOver(*storage, *keeper);
    EXPECT_TRUE(storage->folders().isInCloud());
    EXPECT_EQ(store->list(), there);
    EXPECT_EQ(store->busyCount(), 0);
}

// "Mes listes" opened in scratch mode saves the open list first: its file holds it already, only the
// mirror "liste.json" is written. The rows show each list file's own date, in their order, meanwhile
// too. Until the mend the open list showed "maintenant" at the top while the writer had its save to do.
TEST_F(KeeperSeams, TheLibraryShowsEachListFilesOwnDate)
{
    freshFolder();
    pictures.reset();
    keeper.reset();
    store.reset();
    storage.reset();
    Storage::Settings configuration;
    configuration.localFolder = folder.filePath(QStringLiteral("brouillon"));
    configuration.scratch = true;
    Storage::Parts storageParts;
    storageParts.settings = settings.get();
    storageParts.clock = std::make_shared<SystemClock>();
    storageParts.writer = &writer;
    storage = std::make_unique<Storage>(configuration, storageParts);
    std::vector<WishList> lists(3, WishList::makeNew());
    for (int i = 0; i < 3; ++i) {
        lists[i].id = QUuid::createUuid();
        lists[i].title = QStringLiteral("Liste %1").arg(i);
        storage->files().save(lists[i]);
    }
    storage->record().set(lists[2].id); // the oldest opens
    storage->files().flush();
    for (int i = 0; i < 3; ++i) {
        QFile file(storage->folders().listPath(lists[i].id));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-1 - i), QFileDevice::FileModificationTime));
    }
    const auto titles = [&] {
        QStringList shown;
        for (const ListShelves::Summary &summary : ListShelves::summaries(storage->files()))
            shown << summary.title + QLatin1Char('@') +
                         QString::number(std::chrono::duration_cast<std::chrono::hours>(
                                             std::chrono::system_clock::now().time_since_epoch() -
                                             summary.modified.time_since_epoch())
                                             .count() / 24);
        return shown;
    };
    const QStringList before = titles();
    ASSERT_EQ(before, (QStringList{"Liste 0@1", "Liste 1@2", "Liste 2@3"}));
    makeStore();
    ASSERT_EQ(store->list().id, lists[2].id);

    {
        StorageProbe::WriterGate slowDisk(*storage);
        keeper->save(store->list()); // as "Mes listes" does as it opens
        EXPECT_EQ(titles(), before) << "while the save is to do";
    }
    settle();
    EXPECT_EQ(titles(), before) << "once done: the file was not written again";
    EXPECT_TRUE(QFile::exists(storage->folders().localPath(QStringLiteral("liste.json"))));
}
