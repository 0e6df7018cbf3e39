/*
 * Exercises the editing side of ListStore: what an operation does to the list, which undo step it
 * records, what it publishes and with which animation, and which sounds it asks for. A test opens
 * a store on a sample list, calls the store, then compares its state with the fixture's logs of
 * emissions, sounds and journal lines. Table-driven tests reopen the store for each row, so that
 * no list change, undo step or log entry leaks into the next. Delayed work, such as removal after
 * crumpling or hiding a toast, runs on the fixture's scheduler, which the tests move forward in
 * milliseconds with advance().
 */
#include "ListStoreFixture.h"

#include <functional>

using Sound = ListStore::Sound;
using Stacking = ListStore::Stacking;

namespace {

struct StoreEditing : StoreFixture {
    // Starts over inside a single test. The logs are emptied after the old keeper and store are
    // gone, so anything recorded during their teardown is dropped too, and before open(), so the
    // new store begins with clean ones.
    void reopen(const WishList &list = sampleList())
    {
        keeper.reset();
        store.reset();
        undo.clear();
        emissions.clear();
        sounds.clear();
        journal.clear();
        open(list);
    }

    // Ids in list order, which is also the stacking order: the last one is on top. Duplicated ids
    // are kept, so a test can see where each copy went.
    std::vector<QUuid> giftIds() const
    {
        std::vector<QUuid> ids;
        for (const WishItem &item : store->list().items)
            ids.push_back(item.id);
        return ids;
    }
};

// Returns a copy of the first match, or a default-constructed item when the id is absent; a caller
// that needs the id in that case has to set it itself.
WishItem itemOf(const WishList &list, const QUuid &id)
{
    for (const WishItem &item : list.items) {
        if (item.id == id)
            return item;
    }
    return {};
}

} // namespace

TEST_F(StoreEditing, EachOperationHasItsNameAnimationAndSound)
{
    struct Case {
        const char *label;
        std::function<void(ListStore &)> run;
        const char *name;
        // The animation expected on the "list" emission, not on the selection's.
        AnimationSpec animation;
        std::vector<Sound> sounds;
    };
    // Builds the edit from a fresh sample rather than from the store, which works because each row
    // starts on that same sample. Gift A sits at x = 120 there, so the 50 used below is a real
    // change; an update equal to the stored gift would record nothing.
    const auto moved = [](QUuid id, double x) {
        WishItem item = itemOf(sampleList(), id);
        item.center.x = x;
        return item;
    };
    const Case cases[] = {
        {"nudge",
         [](ListStore &s) {
             s.nudgeSelection({2, 0});
         },
         "Déplacer",
         AnimationSpec::easeOut(0.12),
         {}},
        {"label",
         [&](ListStore &s) {
             s.update(moved(giftA(), 50), QStringLiteral("Modifier l'étiquette"), Stacking::inPlace);
         },
         "Modifier l'étiquette",
         AnimationSpec::none(),
         {}},
        {"move to front",
         [&](ListStore &s) {
             // The new position and the new place in the stack must land together: the loop below
             // accepts a single emission and a single undo step for both.
             s.update(moved(giftA(), 50), QStringLiteral("Déplacer le cadeau"), Stacking::toFront);
         },
         "Déplacer le cadeau",
         AnimationSpec::none(),
         {}},
        {"sticker",
         [](ListStore &s) {
             Sticker sticker = sampleList().stickers[0];
             sticker.size = 60;
             s.updateSticker(sticker, QStringLiteral("Ajuster la gommette"));
         },
         "Ajuster la gommette",
         AnimationSpec::none(),
         {}},
        {"gesture's end",
         [&](ListStore &s) {
             // Same edit as the "label" row but with an explicit animation, which has to reach the
             // emission in place of the default, none.
             s.update(moved(giftA(), 50), QStringLiteral("Ajuster le cadeau"), Stacking::inPlace,
                      AnimationSpec::spring(0.3, 0.8));
         },
         "Ajuster le cadeau",
         AnimationSpec::spring(0.3, 0.8),
         {}},
        {"sticker gesture's end",
         [](ListStore &s) {
             Sticker sticker = sampleList().stickers[0];
             sticker.center.x = 400;
             s.updateSticker(sticker, QStringLiteral("Déplacer la gommette"), AnimationSpec::spring(0.3, 0.6));
         },
         "Déplacer la gommette",
         AnimationSpec::spring(0.3, 0.6),
         {}},
        {"front",
         [](ListStore &s) { s.bringToFront(giftA()); },
         "Mettre au premier plan",
         AnimationSpec::easeOut(0.2),
         {}},
        {"tape",
         [](ListStore &s) { s.cycleTape(giftA()); },
         "Changer de scotch",
         AnimationSpec::spring(0.3, 0.6),
         {}},
        {"paper",
         [](ListStore &s) { s.setPaper(PaperStyle::sapin); },
         "Changer de papier",
         AnimationSpec::easeInOut(0.35),
         {Sound::rustle}},
        {"sticker added",
         [](ListStore &s) { s.addSticker(StickerKind::gift); },
         "Coller une gommette",
         AnimationSpec::none(),
         {Sound::boop}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        reopen();
        // Only the nudge row depends on the selection; the other operations name their target. The
        // emissions are cleared afterwards so that the counts cover the operation alone.
        store->sheet().select(giftA());
        emissions.clear();
        c.run(*store);
        EXPECT_NE(store->list(), sampleList());
        EXPECT_EQ(emitted(QStringLiteral("list")), 1);
        EXPECT_EQ(lastAnimation(QStringLiteral("list")), c.animation);
        EXPECT_EQ(sounds, c.sounds);
        // Fatal on purpose: the lines below read and undo that step. A failure here also ends the
        // remaining rows.
        ASSERT_EQ(undo.count(), 1);
        EXPECT_EQ(undo.undoText(), QString::fromUtf8(c.name));
        undo.undo();
        EXPECT_EQ(store->list(), sampleList());
    }
}

// Selecting what is already selected is silent, whether that is nothing or gift B, and the
// selection stays out of the undo history.
TEST_F(StoreEditing, SelectingPublishesOnlyChanges)
{
    open(sampleList());
    store->sheet().select(std::nullopt);
    EXPECT_TRUE(emissions.empty());
    store->sheet().select(giftB());
    EXPECT_EQ(store->sheet().selection(), giftB());
    EXPECT_EQ(lastAnimation(QStringLiteral("selection")), AnimationSpec::easeOut(0.15));
    store->sheet().select(giftB());
    EXPECT_EQ(emitted(QStringLiteral("selection")), 1);
    store->sheet().select(std::nullopt);
    EXPECT_FALSE(store->sheet().selection());
    EXPECT_EQ(emitted(QStringLiteral("selection")), 2);
    EXPECT_EQ(undo.count(), 0);
}

TEST_F(StoreEditing, NudgesAreClampedInsideTheSheet)
{
    struct Case {
        bool sticker;
        Point from, by, to;
    };
    // The expected centres keep x within 12 to 588 and y within 12 to 836, for gifts and stickers
    // alike. 595 - 2 = 593 is brought back to 588, and 13 - 12 = 1 is raised to 12. Both axes are
    // clamped even if only one moves: {590, 840} by {-2, 0} gives x = 588 exactly, while the
    // untouched y still drops to 836.
    const Case cases[] = {
        {false, {595, 400}, {-2, 0}, {588, 400}},  {false, {300, 5}, {0, 2}, {300, 12}},
        {false, {100, 100}, {12, -12}, {112, 88}}, {false, {590, 840}, {-2, 0}, {588, 836}},
        {false, {13, 20}, {-12, 0}, {12, 20}},     {true, {40, 830}, {0, 12}, {40, 836}},
        {true, {-30, 900}, {2, 0}, {12, 836}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.sticker ? "sticker " : "gift ") << c.from << " by " << c.by);
        WishList list = sampleList();
        const QUuid id = c.sticker ? stickerA() : giftB();
        if (c.sticker)
            list.stickers[0].center = c.from;
        else
            list.items[1].center = c.from;
        // The out-of-range start has to survive opening: if 595 were clamped to 588 at this point,
        // the nudge by -2 would end at 586 instead of 588.
        reopen(list);
        store->sheet().select(id);
        store->nudgeSelection(c.by);
        EXPECT_EQ(c.sticker ? store->list().stickers[0].center : store->list().items[1].center, c.to);
    }
}

// Covers both ways of having no piece: no selection at all, and a selected id that matches nothing
// on the sheet.
TEST_F(StoreEditing, NudgeWithoutAPieceToMoveRecordsNothing)
{
    open(sampleList());
    store->nudgeSelection({2, 0});
    store->sheet().select(ModelSamples::uuid("00000000-0000-4000-8000-0000000000FF"));
    store->nudgeSelection({2, 0});
    EXPECT_EQ(store->list(), sampleList());
    EXPECT_EQ(emitted(QStringLiteral("list")), 0);
    EXPECT_EQ(undo.count(), 0);
}

// A step is recorded when the list ends up different, be it in content or in order. An unchanged
// gift sent to the front therefore counts if it was lower in the stack, but not if it was already
// on top. An unknown id is ignored rather than inserted.
TEST_F(StoreEditing, UpdateReplacesInPlaceOrMovesToTheTop)
{
    struct Case {
        const char *label;
        QUuid id;
        bool changed;
        Stacking stacking;
        std::vector<QUuid> order;
        bool recorded;
    };
    const QUuid unknown = ModelSamples::uuid("00000000-0000-4000-8000-0000000000FF");
    const Case cases[] = {
        {"changed in place", giftA(), true, Stacking::inPlace, {giftA(), giftB(), giftC()}, true},
        {"changed to front", giftA(), true, Stacking::toFront, {giftB(), giftC(), giftA()}, true},
        {"unchanged top to front", giftC(), false, Stacking::toFront, {giftA(), giftB(), giftC()}, false},
        {"unchanged lower to front", giftA(), false, Stacking::toFront, {giftB(), giftC(), giftA()}, true},
        {"unchanged in place", giftB(), false, Stacking::inPlace, {giftA(), giftB(), giftC()}, false},
        {"unknown id", unknown, true, Stacking::toFront, {giftA(), giftB(), giftC()}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        reopen();
        // For the unknown id this gives a default item, so the id is put back before the call.
        WishItem item = itemOf(sampleList(), c.id);
        item.id = c.id;
        if (c.changed)
            item.title = QStringLiteral("Nouveau nom");
        store->update(item, QStringLiteral("Déplacer le cadeau"), c.stacking);
        EXPECT_EQ(giftIds(), c.order);
        EXPECT_EQ(undo.count(), c.recorded ? 1 : 0);
        if (c.recorded) {
            EXPECT_EQ(itemOf(store->list(), c.id), item);
        }
    }
}

// The steps build on one another: the indexes checked further down depend on the earlier
// bringToFront(), which swaps the order of the two copies of A.
TEST_F(StoreEditing, OperationsOnADuplicatedIdActOnTheFirstMatch)
{
    WishList list = sampleList();
    WishItem twin = list.items[0];
    twin.center = {400, 700};
    list.items.push_back(twin); // A, B, C, A'
    Sticker twinSticker = list.stickers[0];
    twinSticker.center = {200, 700};
    list.stickers.push_back(twinSticker);
    open(list);

    WishItem edited = list.items[0];
    edited.title = QStringLiteral("Robot bleu");
    store->update(edited, QStringLiteral("Modifier l'étiquette"), Stacking::inPlace);
    EXPECT_EQ(store->list().items[0].title, QStringLiteral("Robot bleu"));
    EXPECT_EQ(store->list().items[3].title, QStringLiteral("Robot"));

    store->cycleTape(giftA());
    EXPECT_EQ(store->list().items[0].tape, TapeStyle::candyCane);
    EXPECT_EQ(store->list().items[3].tape, TapeStyle::scotch);

    store->bringToFront(giftA()); // B, C, A', A
    EXPECT_EQ(giftIds(), (std::vector<QUuid>{giftB(), giftC(), giftA(), giftA()}));
    EXPECT_EQ(store->list().items[3].title, QStringLiteral("Robot bleu"));

    // Taken from the list the store was opened with, which is still accurate because no step so
    // far touched the stickers.
    Sticker grown = list.stickers[0];
    grown.size = 70;
    store->updateSticker(grown, QStringLiteral("Ajuster la gommette"));
    EXPECT_EQ(store->list().stickers[0].size, 70);
    EXPECT_EQ(store->list().stickers[2].size, 40);

    store->sheet().select(giftA());
    // The first match is now the twin, at index 2, since the original went on top. The twin goes
    // from y = 700 to 712 and the original stays at {120, 300}.
    store->nudgeSelection({0, 12});
    EXPECT_EQ(store->list().items[2].center, (Point{400, 712}));
    EXPECT_EQ(store->list().items[3].center, (Point{120, 300}));
}

TEST_F(StoreEditing, UpdateStickerWithAnUnknownIdChangesNothing)
{
    open(sampleList());
    Sticker stranger = ModelSamples::sticker("00000000-0000-4000-8000-0000000000FF");
    store->updateSticker(stranger, QStringLiteral("Ajuster la gommette"));
    EXPECT_EQ(store->list(), sampleList());
    EXPECT_EQ(undo.count(), 0);
}

TEST_F(StoreEditing, BringingTheTopGiftToTheFrontRecordsNothing)
{
    open(sampleList());
    store->bringToFront(giftC());
    store->bringToFront(ModelSamples::uuid("00000000-0000-4000-8000-0000000000FF"));
    EXPECT_EQ(giftIds(), (std::vector<QUuid>{giftA(), giftB(), giftC()}));
    EXPECT_EQ(undo.count(), 0);
    store->bringToFront(giftA());
    EXPECT_EQ(giftIds(), (std::vector<QUuid>{giftB(), giftC(), giftA()}));
    // Only the place in the stack changes; the gift itself is equal to what it was.
    EXPECT_EQ(store->list().items[2], sampleList().items[0]);
}

// Gift B starts with scotch, so the fifth call comes back round to it. Each call is a separate
// undo step, hence five, and an unknown id adds none.
TEST_F(StoreEditing, TapeCyclesInDeclarationOrderAndWraps)
{
    open(sampleList());
    const TapeStyle order[] = {TapeStyle::candyCane, TapeStyle::greenDots, TapeStyle::gold, TapeStyle::kraft,
                               TapeStyle::scotch};
    for (const TapeStyle expected : order) {
        store->cycleTape(giftB());
        EXPECT_EQ(store->list().items[1].tape, expected);
    }
    EXPECT_EQ(undo.count(), 5);
    store->cycleTape(ModelSamples::uuid("00000000-0000-4000-8000-0000000000FF"));
    EXPECT_EQ(undo.count(), 5);
    EXPECT_TRUE(sounds.empty()); // the gift view plays its own "Pop"
}

// The sample already uses seyes, so the first call leaves the list equal and yields neither an
// emission nor an undo step. The sound and the journal line follow the request, not the change.
TEST_F(StoreEditing, PaperAlreadyInUseStillRustlesAndJournals)
{
    open(sampleList());
    store->setPaper(PaperStyle::seyes);
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(emitted(QStringLiteral("list")), 0);
    EXPECT_EQ(sounds, std::vector<Sound>{Sound::rustle});
    store->setPaper(PaperStyle::journal);
    EXPECT_EQ(store->list().paper, PaperStyle::journal);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(sounds, (std::vector<Sound>{Sound::rustle, Sound::rustle}));
    EXPECT_EQ(journal,
              (std::vector<QString>{QStringLiteral("papier : seyes"), QStringLiteral("papier : journal")}));
}

TEST_F(StoreEditing, CrumpleTimelineRemovesOnceAfterTheDelay)
{
    open(sampleList());
    store->sheet().select(giftB());
    emissions.clear();
    store->deleteSelection();
    EXPECT_EQ(store->sheet().crumplingIDs(), QSet<QUuid>{giftB()});
    EXPECT_FALSE(store->sheet().selection());
    EXPECT_EQ(lastAnimation(QStringLiteral("crumpling")), AnimationSpec::easeIn(0.36));
    EXPECT_EQ(lastAnimation(QStringLiteral("selection")), AnimationSpec::easeIn(0.36));
    EXPECT_EQ(sounds, std::vector<Sound>{Sound::crumple});

    advance(200);
    // Asking again for an id that is already crumpling must neither play a second sound nor
    // restart the delay: removal is still due at 200 + 179 + 1 = 380 ms, not at 580.
    store->crumpleThenRemove({giftB()}, QStringLiteral("Retirer de la liste"));
    EXPECT_EQ(sounds.size(), 1u);
    advance(179);
    EXPECT_EQ(store->list(), sampleList()); // still on the sheet at 0.379 s
    EXPECT_EQ(undo.count(), 0);
    advance(1);
    EXPECT_EQ(giftIds(), (std::vector<QUuid>{giftA(), giftC()}));
    EXPECT_TRUE(store->sheet().crumplingIDs().isEmpty());
    EXPECT_EQ(lastAnimation(QStringLiteral("list")), AnimationSpec::none());
    EXPECT_EQ(emitted(QStringLiteral("list")), 1);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Retirer de la liste"));
    // Long enough to pass 580 ms, when a second removal started by the repeated request would have
    // shown up.
    advance(1000);
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_EQ(undo.count(), 1);

    undo.undo();
    EXPECT_EQ(store->list(), sampleList());
    EXPECT_TRUE(store->sheet().crumplingIDs().isEmpty());
}

// Unlike the edits that act on the first match, removal takes every copy of an id. One request may
// mix gifts and stickers, and a single undo brings them all back in their old order.
TEST_F(StoreEditing, SeveralPiecesAndTheirDuplicatesLeaveAsOneStep)
{
    WishList list = sampleList();
    list.items.push_back(list.items[1]); // a second copy of B on top
    open(list);
    store->crumpleThenRemove({giftB(), stickerB()}, QStringLiteral("Retirer de la liste"));
    advance(380);
    EXPECT_EQ(giftIds(), (std::vector<QUuid>{giftA(), giftC()}));
    ASSERT_EQ(store->list().stickers.size(), 1u);
    EXPECT_EQ(store->list().stickers[0].id, stickerA());
    EXPECT_EQ(undo.count(), 1);
    undo.undo();
    EXPECT_EQ(store->list(), list);
}

TEST_F(StoreEditing, OverlappingRequestsTakeOnlyTheNewIds)
{
    open(sampleList());
    store->crumpleThenRemove({giftA()}, QStringLiteral("Retirer de la liste"));
    advance(100);
    // Only C is new here, so it gets its own sound and its own delay: A leaves at 380 ms, C at 100
    // + 380 = 480 ms, as two undo steps.
    store->crumpleThenRemove({giftA(), giftC()}, QStringLiteral("Retirer de la liste"));
    EXPECT_EQ(store->sheet().crumplingIDs(), (QSet<QUuid>{giftA(), giftC()}));
    EXPECT_EQ(sounds.size(), 2u);
    advance(280);
    EXPECT_EQ(giftIds(), (std::vector<QUuid>{giftB(), giftC()}));
    EXPECT_EQ(store->sheet().crumplingIDs(), QSet<QUuid>{giftC()});
    advance(100);
    EXPECT_EQ(giftIds(), std::vector<QUuid>{giftB()});
    EXPECT_EQ(undo.count(), 2);
}

// The id is not looked up when crumpling starts, so it is marked and heard like a real one. The
// mark still has to be cleared when the delay ends, even though there is nothing to remove.
TEST_F(StoreEditing, CrumplingAnUnknownIdRemovesNothing)
{
    open(sampleList());
    const QUuid stranger = ModelSamples::uuid("00000000-0000-4000-8000-0000000000FF");
    store->crumpleThenRemove({stranger}, QStringLiteral("Retirer de la liste"));
    EXPECT_EQ(store->sheet().crumplingIDs(), QSet<QUuid>{stranger});
    EXPECT_EQ(sounds, std::vector<Sound>{Sound::crumple});
    advance(380);
    EXPECT_TRUE(store->sheet().crumplingIDs().isEmpty());
    EXPECT_EQ(store->list(), sampleList());
    EXPECT_EQ(emitted(QStringLiteral("list")), 0);
    EXPECT_EQ(undo.count(), 0);
    EXPECT_TRUE(scheduler->pending().empty()); // nothing changed, nothing to save
}

TEST_F(StoreEditing, DeleteWithoutSelectionDoesNothing)
{
    open(sampleList());
    store->deleteSelection();
    EXPECT_TRUE(store->sheet().crumplingIDs().isEmpty());
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(scheduler->pending().empty());
}

// A toast lives for 3.4 s from its own showing. The second one appears at 1000 ms, so it is still
// there at 4399 ms and gone at 4400.
TEST_F(StoreEditing, ANewToastReplacesTheShownOneWithItsOwnLifetime)
{
    open(sampleList());
    store->showToast(QStringLiteral("Premier"));
    ASSERT_TRUE(store->toast());
    const QUuid first = store->toast()->id;
    EXPECT_EQ(lastAnimation(QStringLiteral("toast")), AnimationSpec::spring(0.35, 0.8));

    advance(1000);
    store->showToast(QStringLiteral("Premier"));
    ASSERT_TRUE(store->toast());
    EXPECT_NE(store->toast()->id, first); // same text, new toast
    EXPECT_EQ(store->toast()->text, QStringLiteral("Premier"));

    advance(2400); // 3.4 s after the first: the first's hiding was cancelled
    EXPECT_TRUE(store->toast());
    advance(999);
    EXPECT_TRUE(store->toast());
    advance(1);
    EXPECT_FALSE(store->toast());
    EXPECT_EQ(lastAnimation(QStringLiteral("toast")), AnimationSpec::easeInOut(0.3));
    // Shown, replaced, hidden: the replacement is one emission, with no separate hiding of the
    // first toast.
    EXPECT_EQ(emitted(QStringLiteral("toast")), 3);
    EXPECT_TRUE(scheduler->pending().empty());
}

TEST_F(StoreEditing, PendingHidingAndSaveEndWithTheStore)
{
    open(sampleList());
    store->showToast(QStringLiteral("Bonjour"));
    store->setPaper(PaperStyle::kraft);
    // One task hides the toast, the other saves the changed paper.
    EXPECT_EQ(scheduler->pending().size(), 2u);
    // Same order as in reopen(): the keeper goes before the store. Once both are destroyed,
    // neither task may remain in the scheduler, which outlives them.
    keeper.reset();
    store.reset();
    EXPECT_TRUE(scheduler->pending().empty());
}
