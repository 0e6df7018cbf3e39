// Gifts and stickers on the sheet kept by id: the same items across publications, new ones made,
// removed ones faded out and deleted, list order kept as stacking, duplicates and list switches.
#include "SheetSceneFixture.h"
#include "Views/Gift/GiftItem.h"
#include "Views/Shared/SheetStacking.h"
#include "Views/Sheet/SignatureItem.h"
#include "Views/Sticker/StickerItem.h"

#include <QPointer>

namespace {

using namespace SceneProbe;

// The pieces of the content layer from the bottom up, by id.
std::vector<QUuid> stackedIDs(const SheetScene &scene)
{
    std::vector<QUuid> ids;
    for (QGraphicsItem *child : scene.content()->childItems()) {
        if (auto *gift = dynamic_cast<GiftItem *>(child))
            ids.push_back(gift->id());
        else if (auto *sticker = dynamic_cast<StickerItem *>(child))
            ids.push_back(sticker->id());
    }
    return ids;
}

TEST_F(SheetSceneTest, PiecesSurvivePublicationsAsTheSameItems)
{
    open(sampleList());
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    ASSERT_EQ(scene.gifts().size(), 3);
    ASSERT_EQ(scene.stickers().size(), 2);
    GiftItem *a = scene.gift(giftA());
    StickerItem *heart = scene.sticker(stickerA());
    ASSERT_TRUE(a && heart);
    EXPECT_EQ(a->zValue(), SheetStacking::pieces);

    WishItem moved = store->list().items[0];
    moved.center = {200, 500};
    store->update(moved, QStringLiteral("Déplacer"), ListStore::Stacking::inPlace);
    Sticker turned = store->list().stickers[0];
    turned.rotation = 30;
    store->updateSticker(turned, QStringLiteral("Tourner"));
    EXPECT_EQ(scene.gift(giftA()), a);
    EXPECT_EQ(scene.sticker(stickerA()), heart);
    EXPECT_EQ(a->item().center, (Point{200, 500})) << "updated in place";
    EXPECT_EQ(heart->sticker().rotation, 30);

    // A relayout shows them again at the new scale, still the same items: every length on the page
    // scales with the sheet.
    const QPointF atFullSize = a->pos();
    scene.setContentSize({500, 1200});
    EXPECT_EQ(scene.gift(giftA()), a);
    EXPECT_NEAR(a->pos().x(), atFullSize.x() * 0.74, 1e-6);
    EXPECT_NEAR(a->pos().y(), atFullSize.y() * 0.74, 1e-6);
}

TEST_F(SheetSceneTest, StackingFollowsListOrderStickersAboveGifts)
{
    open(sampleList());
    SheetScene scene(sheetContext());
    EXPECT_EQ(stackedIDs(scene), (std::vector<QUuid>{giftA(), giftB(), giftC(), stickerA(), stickerB()}));
    store->bringToFront(giftA());
    EXPECT_EQ(stackedIDs(scene), (std::vector<QUuid>{giftB(), giftC(), giftA(), stickerA(), stickerB()}));
    // A new gift goes on top of the gifts, still under the stickers.
    const QUuid added = ModelSamples::uuid("00000000-0000-4000-8000-00000000000D");
    store->commit(QStringLiteral("Ajouter"), AnimationSpec::none(), [&](WishList &list) {
        WishItem gift = list.items[0];
        gift.id = added;
        list.items.push_back(gift);
    });
    EXPECT_EQ(stackedIDs(scene),
              (std::vector<QUuid>{giftB(), giftC(), giftA(), added, stickerA(), stickerB()}));
    const auto above = [&](QGraphicsItem *item, double z) { return item->zValue() < z; };
    EXPECT_TRUE(above(scene.gift(added), scene.signature()->zValue()));
    EXPECT_TRUE(above(scene.sticker(stickerB()), SheetStacking::snow));
    EXPECT_GT(SheetStacking::dragged, SheetStacking::snow);
}

TEST_F(SheetSceneTest, RemovedPiecesFadeAlongTheirAnimationThenGo)
{
    open(sampleList());
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    // Crumpled and removed: the removal is published without animation, so the item goes at once.
    QPointer<GiftItem> a = scene.gift(giftA());
    store->crumpleThenRemove({giftA()}, QStringLiteral("Supprimer"));
    advance(int(ListStore::crumpleDelay.count()));
    ASSERT_EQ(store->list().items.size(), 2u);
    EXPECT_TRUE(a.isNull());
    EXPECT_FALSE(scene.gifts().contains(giftA()));

    // Undo brings it back along a spring as a new item, fading in; redo takes it away the same way.
    undo.undo();
    GiftItem *back = scene.gift(giftA());
    ASSERT_NE(back, nullptr);
    EXPECT_LT(back->opacity(), 0.05);
    clock.advance(1.5);
    EXPECT_EQ(back->opacity(), 1.0);
    QPointer<GiftItem> leaving = back;
    undo.redo();
    EXPECT_EQ(scene.gift(giftA()), leaving.data()) << "still shown while it fades";
    clock.advance(0.1);
    ASSERT_FALSE(leaving.isNull());
    EXPECT_GT(leaving->opacity(), 0.0);
    EXPECT_LT(leaving->opacity(), 1.0);
    clock.advance(1.5);
    EXPECT_TRUE(leaving.isNull());
    EXPECT_EQ(scene.gifts().size(), 2);
    EXPECT_EQ(clock.subscriberCount(), 0);
}

TEST_F(SheetSceneTest, APieceAtRestKeepsItsOwnOpacityThroughPublications)
{
    open(sampleList());
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    StickerItem *heart = scene.sticker(stickerA());
    GiftItem *train = scene.gift(giftC());
    heart->setOpacity(0.4); // whatever the pieces do with their own opacity
    train->setOpacity(0.7);
    WishItem moved = store->list().items[1];
    moved.center.x += 10;
    store->update(moved, QStringLiteral("Déplacer"), ListStore::Stacking::inPlace);
    scene.setContentSize({500, 1200});
    EXPECT_EQ(heart->opacity(), 0.4) << "the sheet leaves a piece's opacity alone";
    EXPECT_EQ(train->opacity(), 0.7);
}

TEST_F(SheetSceneTest, DuplicateIDsShowTheFirstPieceOnly)
{
    WishList list = sampleList();
    WishItem copy = list.items[0];
    copy.center = {500, 700};
    list.items.push_back(copy);
    Sticker twin = list.stickers[1];
    twin.size = 90;
    list.stickers.insert(list.stickers.begin(), twin);
    open(list);
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    EXPECT_EQ(scene.gifts().size(), 3);
    EXPECT_EQ(scene.gift(giftA())->item().center, list.items[0].center);
    EXPECT_EQ(scene.sticker(stickerB())->sticker().size, 90);
    EXPECT_EQ(stackedIDs(scene), (std::vector<QUuid>{giftA(), giftB(), giftC(), stickerB(), stickerA()}));
    // Taking the first copy away leaves the second one shown by the same item.
    GiftItem *a = scene.gift(giftA());
    store->commit(QStringLiteral("Retirer"), AnimationSpec::none(),
                  [](WishList &l) { l.items.erase(l.items.begin()); });
    EXPECT_EQ(scene.gift(giftA()), a);
    EXPECT_EQ(a->item().center, (Point{500, 700}));
    renderScene(scene);
}

TEST_F(SheetSceneTest, AnotherListReplacesEveryPiece)
{
    WishList other = sampleList();
    other.id = ModelSamples::uuid("00000000-0000-4000-8000-000000000002");
    other.items.resize(1); // the same gift id on another list
    other.stickers.clear();
    storage->files().save(other);
    open(sampleList());
    SheetScene scene(sheetContext());
    QPointer<GiftItem> a = scene.gift(giftA());
    QPointer<GiftItem> b = scene.gift(giftB());
    QPointer<StickerItem> heart = scene.sticker(stickerA());
    keeper->openList(other.id);
    ASSERT_EQ(store->list().id, other.id);
    EXPECT_TRUE(a.isNull() && b.isNull() && heart.isNull());
    EXPECT_EQ(scene.gifts().size(), 1);
    EXPECT_TRUE(scene.stickers().isEmpty());
    ASSERT_NE(scene.gift(giftA()), nullptr);
}

} // namespace
