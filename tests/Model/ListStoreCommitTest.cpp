/*
 * Checks how a change made through the store becomes a published list, an undo step and, later, a
 * file. A commit changes the store's list at once and puts a single save on the scheduler 450 ms
 * ahead; the keeper then passes the list to the storage's writer and its base follows. Most tests
 * drive a manual clock with advance(), so they can look just before and just after a save is due.
 * onDisk() flushes the writer before it reads, so a file still holding the old list means that no
 * save had been asked for, not that one was slow.
 */
#include "ListStoreFixture.h"
#include "TestSupport.h"

#include <QElapsedTimer>

using StoreCommits = StoreFixture;

namespace {

// Needs a list with at least one gift. Each call adds 10 to what is there, so on the sample list x
// goes from 120 to 130, then to 140, and two commits in a row are both real changes.
void moveFirstGift(WishList &list)
{
    list.items[0].center.x += 10;
}

} // namespace

// The launch's own emissions are cleared by the fixture, so this looks at the state left behind
// rather than at what was published on the way.
TEST_F(StoreCommits, CreationOpensTheCurrentListAndSavesNothing)
{
    const WishList list = sampleList();
    open(list);
    EXPECT_EQ(store->list(), list);
    storage->files().flush(); // the base is what the writer last wrote or took in
    EXPECT_EQ(keeper->base(), list);
    EXPECT_FALSE(store->sheet().selection());
    EXPECT_TRUE(store->sheet().freshIDs().isEmpty());
    EXPECT_TRUE(store->sheet().crumplingIDs().isEmpty());
    EXPECT_FALSE(store->toast());
    EXPECT_EQ(store->busyCount(), 0);
    EXPECT_EQ(store->libraryVersion(), 0);
    EXPECT_TRUE(scheduler->pending().empty());
    EXPECT_EQ(undo.undoLimit(), ListStore::undoLevels);
}

// Whether a commit counts is decided by comparing the list before and after, not by whether the
// closure wrote to it: here the title is changed and put back. The flag proves that the closure
// did run, as everything else expected is an absence.
TEST_F(StoreCommits, CommitThatChangesNothingPublishesRecordsAndSavesNothing)
{
    open(sampleList());
    bool ran = false;
    store->commit(QStringLiteral("Rien"), AnimationSpec::easeOut(0.2), [&](WishList &list) {
        ran = true;
        list.items[0].title = QStringLiteral("Autre");
        list.items[0].title = QStringLiteral("Robot");
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(emissions.empty());
    EXPECT_EQ(undo.count(), 0);
    EXPECT_TRUE(scheduler->pending().empty());
    // Well past the 450 ms delay, so a save wrongly scheduled would have landed by now.
    advance(1000);
    EXPECT_EQ(onDisk(store->list().id), sampleList());
}

TEST_F(StoreCommits, CommitPublishesWithItsAnimationAndRecordsOneNamedStep)
{
    open(sampleList());
    store->commit(QStringLiteral("Déplacer"), AnimationSpec::spring(0.3, 0.6), moveFirstGift);
    EXPECT_EQ(store->list().items[0].center.x, 130);
    ASSERT_EQ(emissions.size(), 1u);
    EXPECT_EQ(emissions[0].animation, AnimationSpec::spring(0.3, 0.6));
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Déplacer"));
}

TEST_F(StoreCommits, CommitBeforeTheUndoStackIsHandedOverRegistersNothing)
{
    open(sampleList(), /*withUndo=*/false);
    store->commit(QStringLiteral("Déplacer"), AnimationSpec::none(), moveFirstGift);
    EXPECT_EQ(store->list().items[0].center.x, 130);
    EXPECT_EQ(emitted(QStringLiteral("list")), 1);

    store->setUndoStack(&undo);
    EXPECT_EQ(undo.count(), 0);
    // The limit comes with the hand-over. Qt accepts an undo limit only while the stack is empty,
    // so it has to be set before the first step is pushed.
    EXPECT_EQ(undo.undoLimit(), ListStore::undoLevels);
    store->commit(QStringLiteral("Déplacer"), AnimationSpec::none(), moveFirstGift);
    EXPECT_EQ(undo.count(), 1);
    undo.undo();
    // The second commit took x from 130 to 140, and its undo gives back 130. Had the first commit
    // been recorded too, the count above would be 2.
    EXPECT_EQ(store->list().items[0].center.x, 130); // the step before the hand-over is not there
}

// A new commit pushes the waiting save back instead of adding another: asked at 0 ms and again at
// 200 ms, it is due at 200 + 450 = 650 ms.
TEST_F(StoreCommits, TwoCommitsInABurstGiveOneSaveOfTheLaterList)
{
    const WishList original = sampleList();
    open(original);
    store->commit(QStringLiteral("Déplacer"), AnimationSpec::none(), moveFirstGift);
    advance(200);
    store->commit(QStringLiteral("Déplacer"), AnimationSpec::none(), moveFirstGift);
    const WishList second = store->list();

    ASSERT_EQ(scheduler->pending().size(), 1u);
    EXPECT_EQ(scheduler->pending()[0].due, std::chrono::milliseconds(650));
    // Qt's coarse timers may be off by 5 %, about 22 ms on this delay.
    EXPECT_EQ(scheduler->pending()[0].type, Qt::PreciseTimer);

    advance(449); // t = 649: the first list was never written
    EXPECT_EQ(onDisk(original.id), original);
    EXPECT_EQ(keeper->base(), original);
    advance(1);
    EXPECT_EQ(onDisk(original.id), second);
    // Read after onDisk(), whose flush lets the writer finish; the base moves only once the write
    // is done.
    EXPECT_EQ(keeper->base(), second);
    EXPECT_TRUE(scheduler->pending().empty());
}

TEST_F(StoreCommits, UndoAndRedoRestoreSnapshotsClearTheSelectionAndKeepTheirName)
{
    const WishList original = sampleList();
    open(original);
    store->commit(QStringLiteral("Ajuster le cadeau"), AnimationSpec::none(), moveFirstGift);
    const WishList committed = store->list();
    store->sheet().select(giftB());
    // Leaves only what the undo publishes, so that the animations found below cannot be those of
    // the commit or of the selection.
    emissions.clear();

    undo.undo();
    EXPECT_EQ(store->list(), original);
    EXPECT_FALSE(store->sheet().selection());
    EXPECT_EQ(lastAnimation(QStringLiteral("list")), AnimationSpec::spring(0.42, 0.8));
    EXPECT_EQ(lastAnimation(QStringLiteral("selection")), AnimationSpec::spring(0.42, 0.8));
    EXPECT_EQ(undo.redoText(), QStringLiteral("Ajuster le cadeau"));

    // Selected again, or the redo would have no selection to clear.
    store->sheet().select(giftA());
    undo.redo();
    EXPECT_EQ(store->list(), committed);
    EXPECT_FALSE(store->sheet().selection());
    EXPECT_EQ(undo.undoText(), QStringLiteral("Ajuster le cadeau"));

    // The restored list is saved like any other change.
    advance(450);
    EXPECT_EQ(onDisk(original.id), committed);
}

// A step brings back the rest of the list but leaves the four texts as they are now, since typing
// has no step of its own and would otherwise be lost without a way back.
TEST_F(StoreCommits, UndoAndRedoKeepTheTypedTexts)
{
    open(sampleList());
    store->commit(QStringLiteral("Changer de papier"), AnimationSpec::none(),
                  [](WishList &list) { list.paper = PaperStyle::kraft; });
    store->setText(ListStore::ListText::title, QStringLiteral("Pour Noël"));
    store->setText(ListStore::ListText::greeting, QStringLiteral("Bonjour"));
    store->setText(ListStore::ListText::message, QStringLiteral("Merci"));
    store->setText(ListStore::ListText::signature, QStringLiteral("Tom"));
    EXPECT_EQ(undo.count(), 1); // typing records nothing

    const auto texts = [this] {
        const WishList &l = store->list();
        return QStringList{l.title, l.greeting, l.message, l.signature};
    };
    const QStringList typed{QStringLiteral("Pour Noël"), QStringLiteral("Bonjour"), QStringLiteral("Merci"),
                            QStringLiteral("Tom")};
    undo.undo();
    EXPECT_EQ(store->list().paper, PaperStyle::seyes);
    EXPECT_EQ(texts(), typed);

    // Typed between the undo and the redo: the redo must bring back the kraft paper without the
    // title its snapshot was taken with. As typing pushes nothing on the stack, the redo is still
    // available.
    store->setText(ListStore::ListText::title, QStringLiteral("Pour Noël 2025"));
    undo.redo();
    EXPECT_EQ(store->list().paper, PaperStyle::kraft);
    EXPECT_EQ(store->list().title, QStringLiteral("Pour Noël 2025"));
    advance(450);
    EXPECT_EQ(onDisk(store->list().id)->title, QStringLiteral("Pour Noël 2025"));
}

TEST_F(StoreCommits, StepsOutliveTheStoreHarmlessly)
{
    open(sampleList());
    store->commit(QStringLiteral("Déplacer"), AnimationSpec::none(), moveFirstGift);
    // The keeper goes first, as it holds a plain pointer to the store. The stack belongs to the
    // fixture and keeps its step, which must then do nothing when run; the save the commit had
    // scheduled is gone as well.
    keeper.reset();
    store.reset();
    undo.undo();
    undo.redo();
    EXPECT_EQ(undo.count(), 1);
    EXPECT_TRUE(scheduler->pending().empty());
}

// The keeper can save a list other than the open one, and the base must not follow it, being the
// open list's last written version.
TEST_F(StoreCommits, PersistUpdatesTheBaseOnlyForTheOpenList)
{
    const WishList original = sampleList();
    open(original);

    WishList other = WishList::makeNew();
    other.title = QStringLiteral("Autre liste");
    keeper->save(other);
    EXPECT_EQ(onDisk(other.id), other);
    EXPECT_EQ(keeper->base(), original);

    WishList edited = original;
    edited.message = QStringLiteral("Changé");
    keeper->save(edited);
    EXPECT_EQ(onDisk(original.id), edited);
    EXPECT_EQ(keeper->base(), edited);
    EXPECT_EQ(store->list(), original); // persisting does not publish
}

TEST_F(StoreCommits, DirectAssignmentsPublishWithoutUndo)
{
    open(sampleList());
    store->setText(ListStore::ListText::message, QStringLiteral("Un vélo"));
    EXPECT_EQ(store->list().message, QStringLiteral("Un vélo"));
    EXPECT_EQ(lastAnimation(QStringLiteral("list")), AnimationSpec::none());
    EXPECT_EQ(undo.count(), 0);
    advance(450);
    EXPECT_EQ(onDisk(store->list().id)->message, QStringLiteral("Un vélo"));

    store->addSticker(StickerKind::bell);
    const QUuid added = store->list().stickers.back().id;
    ASSERT_TRUE(store->sheet().freshIDs().contains(added));
    store->sheet().removeFresh(added);
    EXPECT_TRUE(store->sheet().freshIDs().isEmpty());

    // Adds 1 for each "on" and 10 for each "off", so 11 means exactly one of each; a repeated "on"
    // would give 12.
    int targeted = 0;
    QObject::connect(store.get(), &ListStore::isDropTargetedChanged,
                     [&](bool on) { targeted += on ? 1 : 10; });
    store->setDropTargeted(true);
    EXPECT_TRUE(store->isDropTargeted());
    store->setDropTargeted(false);
    EXPECT_FALSE(store->isDropTargeted());
    EXPECT_EQ(targeted, 11);
}

TEST_F(StoreCommits, MakingTheStoreWithoutAnyListCreatesOneAndStaysIdle)
{
    // Called without open(), so the launch finds neither a saved list nor a record of an open one.
    makeStore();
    const QUuid id = store->list().id;
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(onDisk(id), store->list()); // storage made and saved it
    EXPECT_EQ(keeper->base(), store->list());
    EXPECT_TRUE(scheduler->pending().empty());
}

// The real timers, end to end: the change reaches the file 450 ms after the commit, not before.
TEST_F(StoreCommits, AutosaveOnRealTimers)
{
    WishList original = sampleList();
    // Done by hand because open() would build the fixture's store on the manual scheduler.
    storage->files().save(original);
    storage->record().set(original.id);
    OpenSheet sheet(*storage, images, std::make_shared<TimerScheduler>());
    ListStore &real = *sheet.store;

    QElapsedTimer clock;
    // Started before the commit, so the time measured cannot be shorter than the real delay.
    clock.start();
    real.commit(QStringLiteral("Déplacer"), AnimationSpec::none(), moveFirstGift);
    const WishList committed = real.list();
    EXPECT_EQ(onDisk(original.id), original);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return onDisk(original.id) == committed; }, 5000));
    // 10 ms under the 450 ms delay, to allow for the rounding of timers and clock.
    EXPECT_GE(clock.elapsed(), 440);
    EXPECT_EQ(sheet.keeper->base(), committed);
}
