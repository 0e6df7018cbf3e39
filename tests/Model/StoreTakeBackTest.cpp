// A kept version taken back, a rescue come back, a conflict copy that cannot be taken in: a kept file goes
// only with the write that carries what it held, and a take-back dropped on its way leaves it where it was.
#include "StorageProbe.h"
#include "Model/ListShelves.h"
#include "StoreTroubleFixture.h"
#include "HeldReads.h"

#include <QDirIterator>
#include <QPointer>
#include <future>

namespace {

class StoreTakeBack : public StoreTrouble {
protected:
    HeldReads held;
    bool holdingReads = false;

    void addParts(ListKeeper::Parts &parts) override
    {
        if (holdingReads)
            parts.readPictures = held.read();
    }
    void beforeLaunch() override { held.holding = false; }
    void afterLaunch() override { held.holding = true; }

    static QSet<QUuid> idsOf(const WishList &list)
    {
        QSet<QUuid> ids;
        for (const WishItem &item : list.items)
            ids.insert(item.id);
        for (const Sticker &sticker : list.stickers)
            ids.insert(sticker.id);
        return ids;
    }

    // The pieces every list file and every kept file holds.
    QSet<QUuid> everywhere() const
    {
        QSet<QUuid> ids;
        QStringList tops{storage->folders().working(), storage->folders().local()};
        tops << storage->kept().rescueFolders();
        for (const QString &top : tops) {
            QDirIterator it(top, {QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                try {
                    ids += idsOf(ListCoding::decodeKept(get(it.next())));
                } catch (const ListCoding::DecodeError &) {
                }
            }
        }
        return ids;
    }

    WishList emptyList(const QString &title)
    {
        WishList list = sampleList();
        list.id = QUuid::createUuid();
        list.title = title;
        list.items.clear();
        list.stickers.clear();
        storage->files().save(list);
        settle();
        return list;
    }

    // The open list's file replaced by a version holding more gifts than a sheet may, which the look sets
    // aside; that version.
    WishList overLimitArrives(const WishList &open)
    {
        WishList big = withGifts(ListCoding::Limits::gifts + 1);
        big.id = open.id;
        for (WishItem &item : big.items) {
            item.imageFile = ListCoding::uuidText(item.id) + QStringLiteral(".png");
            put(storage->folders().images() + QLatin1Char('/') + item.imageFile, pictureBytes(8, 8));
        }
        put(listFile(open.id), ListCoding::encode(big));
        keeper->syncFromDisk();
        settle();
        held.answer();
        settle();
        return big;
    }

    WishItem refusedGift()
    {
        WishItem gift = ModelSamples::gift("00000000-0000-4000-8000-000000000001", QStringLiteral("Vélo"));
        gift.id = QUuid::createUuid();
        store->commit(QStringLiteral("Ajouter"), AnimationSpec::none(), [&](WishList &list) { list.items.push_back(gift); });
        return gift;
    }
};

} // namespace

// The version taken back into the open list while its pictures are still read, then: the quit, another
// list opened, or the list shown and saved. Until an earlier mend the version was written at once and
// became the base the sheet's next save was checked against, its kept file deleted: a save of the sheet
// before it showed wrote it over, and 120 of its 121 gifts were in no file. It is now written as a version
// from elsewhere, which moves no base.
TEST_F(StoreTakeBack, ATakeBackKeepsItsFileUntilAWriteCarriesIt)
{
    enum class Then { quit, openAnother, shown };
    for (const Then then : {Then::quit, Then::openAnother, Then::shown}) {
        SCOPED_TRACE(int(then));
        holdingReads = true;
        const WishList open = startOnSample();
        const WishList other = emptyList(QStringLiteral("Autre"));
        const WishList big = overLimitArrives(open);
        const std::vector<ListShelves::Kept> kept = ListShelves::keptAside(storage->kept());
        ASSERT_EQ(kept.size(), 1u);

        keeper->takeBack(kept[0].file);
        settle();
        ASSERT_FALSE(held.asked.empty());
        if (then == Then::openAnother)
            keeper->openList(other.id);
        if (then != Then::quit) {
            held.answer();
            settle();
        }
        keeper->save(store->list());
        storage->files().flush();
        keeper->saveAtQuit();
        settle();

        EXPECT_TRUE(everywhere().contains(idsOf(big))) << "a gift of the version taken back is in no file";
        // Written into its list as a version from elsewhere, whatever shows: the sheet's saves merge with it.
        EXPECT_TRUE(ListShelves::keptAside(storage->kept()).empty());
        if (then == Then::shown) {
            EXPECT_TRUE(idsOf(store->list()).contains(idsOf(storage->files().load(open.id).value())));
            EXPECT_EQ(ListShelves::summaries(storage->files()).size(), 3u) << "the gifts past the limit in a list of their own";
        }
        held.asked.clear();
        keeper.reset();
        store.reset();
    }
}

// A rescue came back while the folder still refused; the child went to another list; the folder takes
// writes again, the child opens the rescued list from its file (without the gift) and edits it. Until
// the mend any write of that list deleted the rescue, and the gift was in no file.
TEST_F(StoreTakeBack, ARescueGoesOnlyWithTheWriteThatCarriesIt)
{
    const WishList open = startOnSample();
    const WishList other = emptyList(QStringLiteral("Autre"));
    QString why;
    std::shared_ptr<void> refusing = TestSupport::refusingDisks()[0].make(storage->folders().lists(), why);
    ASSERT_TRUE(refusing) << why.toStdString();
    const WishItem gift = refusedGift();
    edit(QStringLiteral("Un"));
    keeper->saveAtQuit();
    keeper.reset();
    store.reset();
    start(); // the next launch, the folder still refusing
    settle();
    ASSERT_TRUE(idsOf(store->list()).contains(gift.id));
    keeper->openList(other.id);
    settle();
    ASSERT_EQ(store->list().id, other.id);

    refusing.reset();
    keeper->openList(open.id);
    settle();
    ASSERT_EQ(store->list().id, open.id);
    edit(QStringLiteral("Deux"));
    settle();
    EXPECT_TRUE(everywhere().contains(gift.id)) << "the rescued gift is in no file";
    // The sheet left the list as the rescue made it, and opens it so again: the write of it carries the
    // rescue, which then goes.
    EXPECT_TRUE(idsOf(*onDisk(open.id)).contains(gift.id));
    EXPECT_TRUE(ListShelves::keptAside(storage->kept()).empty());

    keeper.reset();
    store.reset();
    start(); // it comes back by itself, and goes once written
    settle();
    EXPECT_TRUE(idsOf(store->list()).contains(gift.id));
    EXPECT_TRUE(ListShelves::keptAside(storage->kept()).empty());
    EXPECT_TRUE(idsOf(*storage->files().peek(open.id)).contains(gift.id));
}

// A conflict copy of the open list holding more gifts than a list may. Until the mend it was passed over
// without a word at every look, read again each time, and never offered. Now it is set aside, told once
// with where to take it back, offered in the library, and the copy goes; the sheet is left as it was.
TEST_F(StoreTakeBack, AConflictCopyThatCannotBeTakenInIsSetAsideAndTold)
{
    const WishList open = startOnSample();
    WishList big = withGifts(ListCoding::Limits::gifts + 1);
    big.id = open.id;
    const QString copy = storage->folders().lists() + QLatin1Char('/') + ListCoding::uuidText(open.id) +
                         QStringLiteral(" (conflit).json");
    put(copy, ListCoding::encode(big));
    for (int look = 0; look < 2; ++look) {
        keeper->syncFromDisk();
        settle();
    }
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("« Mes listes »"))) << notices[0].toStdString();
    EXPECT_FALSE(QFile::exists(copy));
    const std::vector<ListShelves::Kept> kept = ListShelves::keptAside(storage->kept());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].summary.giftCount, int(big.items.size()));
    EXPECT_EQ(store->list().items.size(), open.items.size());
}

// The kept file is read on the writer in its turn, not on the sheet's thread: while the writer is busy
// the sheet shows it is busy, nothing of the kept version is on its way yet, and the list taken back
// shows once the writer has read it.
TEST_F(StoreTakeBack, AKeptFileIsReadOnTheWriterInItsTurn)
{
    holdingReads = true;
    const WishList open = startOnSample();
    const WishList big = overLimitArrives(open);
    const std::vector<ListShelves::Kept> kept = ListShelves::keptAside(storage->kept());
    ASSERT_EQ(kept.size(), 1u);
    const int busyBefore = store->busyCount();

    std::promise<void> gate;
    StorageProbe::files(*storage).afterWrites([opened = gate.get_future().share()] { opened.wait(); });
    keeper->takeBack(kept[0].file);
    QCoreApplication::processEvents();
    EXPECT_TRUE(held.asked.empty()) << "the kept version was read on the sheet's thread";
    EXPECT_EQ(store->busyCount(), busyBefore + 1);
    gate.set_value();

    settle();
    ASSERT_FALSE(held.asked.empty());
    held.answer();
    settle();
    EXPECT_EQ(store->list().id, open.id);
    EXPECT_EQ(store->list().items.size(), ListCoding::Limits::gifts);
    EXPECT_EQ(store->busyCount(), busyBefore);
    storage->files().flush();
    EXPECT_TRUE(everywhere().contains(idsOf(big)));
}
