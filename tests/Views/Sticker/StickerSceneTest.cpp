// Stickers on the whole sheet: drawn where the list puts them, and a new one entering.
#include "../Sheet/SheetSceneFixture.h"
#include "Views/Sticker/StickerItem.h"

namespace {

using StickerSceneTest = SheetSceneTest;

TEST_F(StickerSceneTest, StickersShowOnThePageAndANewOneEnters)
{
    WishList list = emptyList(PaperStyle::kraft);
    list.stickers = {Sticker{ModelSamples::uuid("5A1E0000-0000-4000-8000-0000000000A1"), StickerKind::dotGold, {120, 600}, 60, 0},
                     Sticker{ModelSamples::uuid("5A1E0000-0000-4000-8000-0000000000A2"), StickerKind::tree, {300, 620}, 90, 12}};
    open(list);
    // Built after the list is opened, since its context works on the store.
    SheetScene scene(sheetContext());
    scene.setContentSize(SceneProbe::window);
    const QPointF page = scene.placement().rect.topLeft();
    const QImage image = SceneProbe::renderScene(scene);
    // 12 below the centre at (120, 600), well within the dot's radius of 30. Page coordinates are
    // added to the page's corner unscaled, which holds only while the sheet is shown at scale 1.
    EXPECT_LE(Renders::distance(Renders::meanAround(image, page.x() + 120, page.y() + 612, 3), QColor(242, 183, 5)), 12);
    ASSERT_NE(scene.sticker(list.stickers[1].id), nullptr);
    EXPECT_EQ(scene.sticker(list.stickers[1].id)->presentedRotation(), 12);

    store->addSticker(StickerKind::heart);
    const Sticker added = store->list().stickers.back();
    // The item exists as soon as the store has added the sticker, with no time passed.
    StickerItem *entering = scene.sticker(added.id);
    ASSERT_NE(entering, nullptr);
    EXPECT_NEAR(entering->presentedScale(), 0.1, 1e-9);
    clock.advance(2);
    EXPECT_NEAR(entering->presentedScale(), 1, 1e-9);
    EXPECT_NEAR(entering->pos().x(), added.center.x, 1e-9); // in the page's own layer
    // Freshness ends on the scheduler, not on the clock that has already finished the entrance, so
    // it needs its own 600 ms.
    scheduler->advance(std::chrono::milliseconds(600));
    EXPECT_TRUE(store->sheet().freshIDs().isEmpty());
}

} // namespace
