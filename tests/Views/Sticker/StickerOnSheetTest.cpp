// Stickers handled on the sheet the application builds: moved with the pointer, pinched on the
// touchpad, and entering when added.
#include "../SheetBoard.h"

namespace {

struct StickerOnSheet : SheetBoard {
    const QUuid id = ModelSamples::uuid("5A1E0000-0000-4000-8000-000000000001");

    // The sample gifts with one sticker of the list.
    void startWith(Sticker sticker)
    {
        sticker.id = id;
        WishList list = sampleList();
        list.stickers = {sticker};
        start(list);
    }

    // Where a page point lies on the viewport.
    QPoint onPage(Point p) const { return view->mapFromScene(view->placement().fromPage(QPointF(p.x, p.y))); }
};

TEST_F(StickerOnSheet, MoveCommitsTheClampedCentreAndAlwaysTaps)
{
    startWith(Sticker{{}, StickerKind::star, {500, 400}, 40, 0});
    StickerItem &star = sticker(id);
    const QPoint from = centreOf(star);
    EXPECT_EQ(from, onPage({500, 400}));
    mouse(QEvent::MouseButtonPress, from);
    mouse(QEvent::MouseMove, from + QPoint(100, 0)); // 100 displayed points: 125 page points
    EXPECT_TRUE(star.isDragging());
    EXPECT_EQ(store->sheet().selection(), id);
    EXPECT_GT(star.zValue(), gift(giftC()).zValue());
    EXPECT_EQ(centreOf(star), from + QPoint(100, 0));
    EXPECT_DOUBLE_EQ(storedSticker(id)->center.x, 500); // nothing stored while it moves
    mouse(QEvent::MouseButtonRelease, from + QPoint(100, 0));
    EXPECT_EQ(storedSticker(id)->center, (Point{588, 400}));
    EXPECT_EQ(undoNames(), QStringList{"Déplacer la gommette"});
    EXPECT_FALSE(star.isDragging());
    // It springs from where it was let go to the edge's limit.
    EXPECT_EQ(centreOf(star), from + QPoint(100, 0));
    clock.advance(0.05);
    EXPECT_LT(centreOf(star).x(), from.x() + 100);
    EXPECT_GT(centreOf(star).x(), onPage({588, 400}).x());
    clock.advance(2);
    EXPECT_EQ(centreOf(star), onPage({588, 400}));

    // There and back again: no step, still the tap; under a point: a tap, no move.
    const QPoint there = centreOf(star);
    drag(there, there + QPoint(-40, 40));
    const int steps = undo.count();
    drag(there + QPoint(-40, 40), there);
    EXPECT_EQ(undo.count(), steps + 1);
    click(there);
    EXPECT_EQ(undo.count(), steps + 1);
    EXPECT_EQ(count(SheetSound::tap), 3);
}

TEST_F(StickerOnSheet, TouchpadPinchFoldsIntoOneClampedCommit)
{
    startWith(Sticker{{}, StickerKind::moon, {300, 200}, 50, 350});
    const QPoint at = centreOf(sticker(id));
    pinch(at, {{Qt::ZoomNativeGesture, 2.0}, {Qt::RotateNativeGesture, 30}}, false);
    const StickerItem &moon = sticker(id);
    EXPECT_NEAR(moon.presentedScale() * moon.presentedSide(), 150 * s, 1e-9); // live, unclamped
    EXPECT_EQ(undo.count(), 0);
    touchpad(Qt::EndNativeGesture, at);
    EXPECT_DOUBLE_EQ(storedSticker(id)->size, 140);
    EXPECT_DOUBLE_EQ(storedSticker(id)->rotation, 380); // never wrapped
    EXPECT_EQ(undoNames(), QStringList{"Ajuster la gommette"});
    clock.advance(2);
    EXPECT_NEAR(moon.presentedScale() * moon.presentedSide(), 140 * s, 1e-9);
    EXPECT_NEAR(moon.presentedRotation(), 380, 1e-9);
}

TEST_F(StickerOnSheet, AnAddedStickerEntersThenLeavesTheFreshOnes)
{
    startWith(Sticker{{}, StickerKind::moon, {300, 200}, 50, 0});
    store->addSticker(StickerKind::teddy);
    const Sticker added = store->list().stickers.back();
    ASSERT_TRUE(store->sheet().freshIDs().contains(added.id));
    const StickerItem &teddy = sticker(added.id);
    EXPECT_NEAR(teddy.presentedScale(), 0.1, 1e-9);
    EXPECT_NEAR(teddy.presentedRotation(), added.rotation - 90, 1e-9);
    clock.advance(0.3);
    EXPECT_GT(teddy.presentedScale(), 0.9); // overshoots on its way
    advance(599);
    EXPECT_TRUE(store->sheet().freshIDs().contains(added.id));
    advance(1);
    EXPECT_FALSE(store->sheet().freshIDs().contains(added.id));
    clock.advance(3);
    EXPECT_NEAR(teddy.presentedScale(), 1, 1e-9);

    // Gone during its entrance (undone): no longer fresh either, once it has faded out.
    store->addSticker(StickerKind::star);
    const QUuid second = store->list().stickers.back().id;
    undo.undo();
    clock.advance(2);
    EXPECT_EQ(scene->sticker(second), nullptr);
    EXPECT_FALSE(store->sheet().freshIDs().contains(second));
}

} // namespace
