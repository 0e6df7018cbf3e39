/*
 * Checks how the open list takes in what another machine does to the list files. The tests write,
 * damage or remove files behind the store's back, call keeper->syncFromDisk(), then look at the
 * sheet, the undo history, the files and the messages. Three versions meet there: the list on the
 * sheet, the file, and keeper->base(), the state both sides started from. Comparing them decides
 * whether the file is taken as it is, merged and written back, or left aside. A removed file is
 * treated apart: the list is replaced only after a delay, and only if it is still gone.
 */
#include "ListStoreFixture.h"

#include <QDir>
#include <QSignalSpy>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString updatedToast = QStringLiteral("Ta liste vient d'être mise à jour sur un autre Mac.");
const QString removedToast = QStringLiteral("Cette liste a été jetée sur un autre Mac.");
const QString updatedLine = QStringLiteral("synchro : liste mise à jour depuis un autre Mac");

} // namespace

// The open list (sampleList) with one undo step, and another saved list; files dated in the past so
// that a write from "another machine" always carries a new date.
class StoreReload : public StoreFixture {
protected:
    WishList other;
    // In seconds, and raised after each write, so two writes within the same real second still get
    // different dates.
    qint64 nextDate = 1600000000;

    void SetUp() override
    {
        StoreFixture::SetUp();
        other = WishList::makeNew();
        other.title = QStringLiteral("Autre");
        writeElsewhere(other);
        writeElsewhere(sampleList());
        // The record names the list to open, so it has to be set before makeStore().
        storage->record().set(sampleList().id);
        makeStore();
        store->commit(QStringLiteral("Déplacer"), AnimationSpec::none(),
                      [](WishList &list) { list.items[2].center.y += 1; });
        // Time has to pass for the save to be handed over, and flush() then waits until it is on
        // disk. Without both, the list would still differ from base() and the tests would start
        // with an unsaved edit.
        advance(1000); // saved: mine equals base again once written
        storage->files().flush();
        ASSERT_EQ(keeper->base(), store->list());
        ASSERT_EQ(undo.count(), 1);
        // The result is thrown away: asking also marks the changes as seen, so the files written
        // by this setup are not reported as news in the tests.
        storage->changes().changesSinceLastLook();
        journal.clear();
        emissions.clear();
        sounds.clear();
    }

    // The sample list written again elsewhere and opened by a new store, with nothing edited.
    void reopen()
    {
        // The keeper goes first because it works on the store. The undo history outlives both, so
        // the steps of the old store are cleared by hand.
        keeper.reset();
        store.reset();
        undo.clear();
        // Puts the sample list back over whatever the previous case merged into the file.
        writeElsewhere(sampleList());
        makeStore();
        storage->changes().changesSinceLastLook();
        journal.clear();
        emissions.clear();
        sounds.clear();
    }

    // Writes a list file as another machine would: new bytes and a new date.
    void writeElsewhere(const WishList &list) { writeBytes(list.id, ListCoding::encode(list)); }

    void removeElsewhere(const QUuid &id)
    {
        // A save of our own still waiting in the writer could otherwise bring the file back after
        // its removal.
        storage->files().flush();
        QFile::remove(storage->folders().listPath(id));
    }

    // Our own writes are on disk first.
    void writeBytes(const QUuid &id, const QByteArray &bytes)
    {
        storage->files().flush();
        const QString path = storage->folders().listPath(id);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closed before the date is set: bytes still in the buffer would be written at closing and
        // move the date to now.
        file.close();
        // The first entry is the access time, the second the modification time.
        const struct timespec times[2] = {{time_t(nextDate), 0}, {time_t(nextDate), 0}};
        ++nextDate;
        ASSERT_EQ(::utimensat(AT_FDCWD, path.toUtf8().constData(), times, 0), 0);
    }

    std::optional<QString> toastText() const
    {
        return store->toast() ? std::optional<QString>(store->toast()->text) : std::nullopt;
    }

    std::optional<qint64> fileDate(const QUuid &id) const
    {
        // Waits for our own writes first, so an unchanged date proves that nothing was written. An
        // absent file gives no date.
        storage->files().flush();
        const auto date = FileSystem::modificationTime(storage->folders().listPath(id));
        if (!date)
            return std::nullopt;
        return std::chrono::duration_cast<std::chrono::seconds>(date->time_since_epoch()).count();
    }
};

TEST_F(StoreReload, NothingChangedDoesNothing)
{
    QSignalSpy redraws(store.get(), &ListStore::imagesChanged);
    const WishList before = store->list();
    keeper->syncFromDisk();
    EXPECT_EQ(store->libraryVersion(), 0);
    EXPECT_FALSE(store->toast());
    EXPECT_EQ(store->list(), before);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_TRUE(emissions.empty());
    EXPECT_EQ(redraws.count(), 0);
    EXPECT_TRUE(journal.empty());
}

TEST_F(StoreReload, NewPicturesOnlyRedrawAndRetryMissingOnes)
{
    // Reading a picture that is not there yet is what puts its name among the missing ones.
    images.insertRead(QStringLiteral("arrivera.png"), images.fullReader(QStringLiteral("arrivera.png"))());
    ASSERT_TRUE(images.missing().contains(QStringLiteral("arrivera.png")));
    QFile picture(storage->folders().images() + "/arrivera.png");
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("png");
    picture.close();

    QSignalSpy redraws(store.get(), &ListStore::imagesChanged);
    keeper->syncFromDisk();
    EXPECT_EQ(redraws.count(), 1);
    // The name must leave the missing ones, or the picture that has now arrived would not be
    // looked for again.
    EXPECT_TRUE(images.missing().isEmpty());
    EXPECT_EQ(store->libraryVersion(), 0);
    EXPECT_TRUE(emissions.empty());
    EXPECT_EQ(undo.count(), 1);
}

TEST_F(StoreReload, AnotherListChangedReloadsOnlyTheLibrary)
{
    other.title = QStringLiteral("Changée ailleurs");
    writeElsewhere(other);
    const WishList before = store->list();
    keeper->syncFromDisk();
    // The version rises by one when the library has to be read again; the open list, its base and
    // its undo step stay as they were.
    EXPECT_EQ(store->libraryVersion(), 1);
    EXPECT_EQ(store->list(), before);
    EXPECT_EQ(keeper->base(), before);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_FALSE(store->toast());
}

TEST_F(StoreReload, TheOpenListRewrittenAsItIsChangesNothingButTheLibrary)
{
    store->sheet().select(giftA());
    // The file gets a new date but the same content. The library notices the date, while the open
    // list is compared by content and so keeps its undo step and selection.
    writeElsewhere(store->list());
    keeper->syncFromDisk();
    EXPECT_FALSE(store->toast());
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(store->sheet().selection(), giftA());
    EXPECT_EQ(store->libraryVersion(), 1);
}

TEST_F(StoreReload, AnUnreadableOpenListStaysOnTheSheet)
{
    const WishList before = store->list();
    writeBytes(before.id, "{ abîmée");
    keeper->syncFromDisk();
    EXPECT_EQ(store->list(), before);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_FALSE(store->toast());
    EXPECT_EQ(store->libraryVersion(), 1);
}

TEST_F(StoreReload, AChangeElsewhereWithNothingEditedHereIsTakenAsItIs)
{
    store->sheet().select(giftA());
    WishList theirs = store->list();
    theirs.message = QStringLiteral("écrit ailleurs");
    theirs.items.erase(theirs.items.begin()); // gift A removed there
    writeElsewhere(theirs);
    // Read before the sync, so that the check at the end can tell a write of ours from the one
    // made elsewhere.
    const qint64 date = *fileDate(theirs.id);

    keeper->syncFromDisk();
    EXPECT_EQ(store->list(), theirs);
    EXPECT_EQ(keeper->base(), theirs);
    // The undo history is emptied, since its steps were made on the list as it was before the
    // reload.
    EXPECT_EQ(undo.count(), 0);
    EXPECT_FALSE(store->sheet().selection()); // its gift is gone
    // The selection moves with the same spring as the list, so both change in one movement.
    EXPECT_EQ(lastAnimation("list"), AnimationSpec::spring(0.45, 0.85));
    EXPECT_EQ(lastAnimation("selection"), AnimationSpec::spring(0.45, 0.85));
    EXPECT_EQ(toastText(), updatedToast);
    EXPECT_EQ(journal, (std::vector<QString>{"synchro : 1 liste(s) changée(s), 0 jetée(s)", updatedLine}));
    EXPECT_EQ(store->libraryVersion(), 1);
    // Long enough for a pending save to run, had the reload asked for one.
    advance(1000);
    EXPECT_EQ(fileDate(theirs.id), date); // not written back
}

TEST_F(StoreReload, FieldsMergeThreeWays)
{
    // `mine` edits through the store, `theirs` changes a copy of the base, and `writtenBack` tells
    // whether the merged list has to go to disk.
    struct Case {
        const char *name;
        std::function<void(ListStore &)> mine;
        std::function<void(WishList &)> theirs;
        std::function<void(WishList &)> expected; // applied to the open list before the reload
        bool writtenBack;
    };
    const auto setTitle = [](const QString &t) {
        return [t](ListStore &s) { s.setText(ListStore::ListText::title, t); };
    };
    // A field changed on one side only takes that side's value, and one changed on both keeps the
    // value from here. In the last case the merged list equals the file, so there is nothing to
    // write back.
    const std::vector<Case> cases = {
        {"title here, message there", setTitle("ici"), [](WishList &l) { l.message = "là-bas"; },
         [](WishList &l) { l.message = "là-bas"; }, true},
        {"title on both sides", setTitle("ici"), [](WishList &l) { l.title = "là-bas"; }, [](WishList &) {},
         true},
        {"paper there, greeting here",
         [](ListStore &s) { s.setText(ListStore::ListText::greeting, "Coucou"); },
         [](WishList &l) { l.paper = PaperStyle::kraft; }, [](WishList &l) { l.paper = PaperStyle::kraft; },
         true},
        {"signature and paper here, nothing but a sticker there",
         [](ListStore &s) {
             s.setText(ListStore::ListText::signature, "Tom");
             s.setPaper(PaperStyle::sapin);
         },
         [](WishList &l) { l.stickers.pop_back(); }, [](WishList &l) { l.stickers.pop_back(); }, true},
        {"the same edit on both sides, and the paper there",
         [](ListStore &s) { s.setText(ListStore::ListText::message, "pareil"); },
         [](WishList &l) {
             l.message = "pareil";
             l.paper = PaperStyle::journal;
         },
         [](WishList &l) { l.paper = PaperStyle::journal; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reopen();
        // No time passes after this edit, so it is unsaved and base() is still the common starting
        // point from which `theirs` is built.
        c.mine(*store);
        WishList expected = store->list();
        c.expected(expected);
        WishList theirs = *keeper->base();
        c.theirs(theirs);
        writeElsewhere(theirs);

        keeper->syncFromDisk();
        EXPECT_EQ(store->list(), expected);
        // Checked without advancing time: a merge is written back during the sync and does not
        // wait for the usual save delay.
        EXPECT_EQ(onDisk(theirs.id), c.writtenBack ? expected : theirs);
        EXPECT_EQ(keeper->base(), c.writtenBack ? expected : theirs);
        EXPECT_EQ(toastText(), updatedToast);
        EXPECT_EQ(undo.count(), 0);
    }
}

TEST_F(StoreReload, GiftsAndStickersMergeByTheElementRules)
{
    // Here: gift A edited, gift C selected and untouched, sticker A moved. There: A and C deleted,
    // a new gift added, sticker B changed.
    store->sheet().select(giftC());
    store->commit(QStringLiteral("Déplacer"), AnimationSpec::none(), [](WishList &l) {
        l.items[0].title = QStringLiteral("Robot bleu");
        l.stickers[0].center = {50, 50};
    });
    const WishList mine = store->list();
    WishList theirs = *keeper->base();
    const WishItem added = ModelSamples::gift("00000000-0000-4000-8000-0000000000D1", "Ballon");
    // The braces copy gift B before the assignment replaces the vector it is read from. This
    // order, B and then the new gift, is the one the merge must follow.
    theirs.items = {theirs.items[1], added};
    theirs.stickers[1].rotation = 12;
    writeElsewhere(theirs);

    keeper->syncFromDisk();
    const WishList merged = store->list();
    // Gift C is missing because it was untouched here and deleted there. An edit here outweighs a
    // deletion, so A stays and goes to the end.
    ASSERT_EQ(merged.items.size(), 3u);
    EXPECT_EQ(merged.items[0], theirs.items[0]); // theirs' order first
    EXPECT_EQ(merged.items[1], added);
    EXPECT_EQ(merged.items[2], mine.items[0]); // edited here, deleted there: kept
    // Stickers are merged one by one: A has moved here and B has turned there, and both changes
    // survive.
    EXPECT_EQ(merged.stickers, (std::vector<Sticker>{mine.stickers[0], theirs.stickers[1]}));
    EXPECT_FALSE(store->sheet().selection()); // C left with its deletion
    EXPECT_EQ(onDisk(merged.id), merged);
    EXPECT_EQ(keeper->base(), merged);
}

TEST_F(StoreReload, ASelectionThatSurvivesIsKept)
{
    store->sheet().select(giftB());
    WishList theirs = store->list();
    theirs.items.erase(theirs.items.begin());
    writeElsewhere(theirs);
    keeper->syncFromDisk();
    EXPECT_EQ(store->sheet().selection(), giftB());
    EXPECT_EQ(emitted("selection"), 1); // only the select above
}

TEST_F(StoreReload, TheOpenListRemovedElsewhereIsReplacedAfterTwoSeconds)
{
    const QUuid gone = store->list().id;
    removeElsewhere(gone);
    keeper->syncFromDisk();
    EXPECT_EQ(store->list().id, gone); // still on the sheet
    EXPECT_EQ(store->libraryVersion(), 1);
    EXPECT_FALSE(store->toast());

    // One step short of two seconds nothing may happen yet, as the file could still come back.
    advance(1999);
    EXPECT_EQ(store->list().id, gone);
    advance(1);
    settle(); // the newest list is chosen on the writer
    EXPECT_EQ(store->list(), other);
    EXPECT_EQ(keeper->base(), other);
    EXPECT_EQ(storage->record().current(), other.id);
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(toastText(), removedToast);
    // The first rise came with the removal, the second with the replacement.
    EXPECT_EQ(store->libraryVersion(), 2);
    EXPECT_EQ(sounds, std::vector<ListStore::Sound>{ListStore::Sound::rustle});
    // Well past the save delay: a save left over from the removed list would have recreated its
    // file by now.
    advance(5000);
    EXPECT_FALSE(storage->files().exists(gone)); // never written back
}

TEST_F(StoreReload, WithoutAnotherListANewOneReplacesTheRemovedOne)
{
    removeElsewhere(other.id);
    const QUuid gone = store->list().id;
    removeElsewhere(gone);
    keeper->syncFromDisk();
    advance(2000);
    settle();
    EXPECT_NE(store->list().id, gone);
    EXPECT_EQ(store->list().title, WishList::makeNew().title);
    // The new list is already in a file, although no edit and no save delay came after it.
    EXPECT_EQ(onDisk(store->list().id), store->list());
    EXPECT_EQ(toastText(), removedToast);
}

TEST_F(StoreReload, ARemovalIsForgottenWhenTheFileComesBackOrAnotherListIsOpen)
{
    const WishList open = store->list();
    removeElsewhere(open.id);
    keeper->syncFromDisk();
    writeElsewhere(open); // the sync client put it back
    keeper->syncFromDisk();
    // The check planned at the removal comes due here and must find the file present again.
    advance(2000);
    EXPECT_EQ(store->list(), open);
    EXPECT_FALSE(store->toast());

    removeElsewhere(open.id);
    keeper->syncFromDisk();
    // This time the file stays away, but the removed list is no longer the open one, so the check
    // has nothing to replace.
    keeper->openList(other.id);
    advance(2000);
    EXPECT_EQ(store->list(), other);
    EXPECT_FALSE(store->toast());
}

TEST_F(StoreReload, AGoneStoreIgnoresItsRemovalCheck)
{
    removeElsewhere(store->list().id);
    keeper->syncFromDisk();
    // Released while the two-second check is still waiting. When it comes due, it must not reach
    // for the keeper that is gone.
    keeper.reset();
    advance(2000);
    // The other list alone remains: the removed one has not come back and no new one was created.
    EXPECT_EQ(storage->files().count(), 1);
}

// A broken transfer leaves the open list's file cut in half: the good list on the sheet is written
// back at once, so the damaged file never outlives the session.
TEST_F(StoreReload, ADamagedOpenListIsWrittenBackAndOpensAtTheNextLaunch)
{
    const WishList precious = store->list();
    const QByteArray whole = ListCoding::encode(precious);
    const QByteArray half = whole.left(whole.size() / 2);
    writeBytes(precious.id, half);
    keeper->syncFromDisk();
    EXPECT_EQ(store->list(), precious);
    // The optional lets the test report an exception from reading the file and still go on to the
    // comparison.
    std::optional<WishList> written;
    EXPECT_NO_THROW(written = onDisk(precious.id));
    EXPECT_EQ(written, precious);
    // The damaged bytes are kept as a copy in the local folder before the good list replaces them,
    // so nothing that was received is lost.
    const QStringList copies = QDir(storage->folders().local()).entryList({"liste-illisible-*"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    QFile copy(storage->folders().local() + '/' + copies[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), half);

    keeper->save(store->list()); // as at quit
    // Keeper and store are released before the storage they use is replaced below.
    keeper.reset();
    store.reset();
    Storage::Settings c;
    // The same folder as before, so the new storage reads the files that the first session left.
    c.localFolder = folder.filePath(QStringLiteral("Hollyquill"));
    Storage::Parts storageParts;
    storageParts.settings = settings.get();
    storageParts.clock = std::make_shared<SystemClock>();
    storageParts.writer = &writer;
    storage = std::make_unique<Storage>(c, storageParts);
    makeStore();
    EXPECT_EQ(store->list(), precious);
    EXPECT_TRUE(storage->changes().changesSinceLastLook().isEmpty());
}
