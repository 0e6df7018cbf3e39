// The sticker palette: twelve tiles in two rows of six, hover, and picks that add stickers.
#include "StickerFixture.h"
#include "../../Drawing/Renders.h"
#include "Views/Sticker/StickerPalette.h"
#include "Views/Sticker/StickerItem.h"

#include <QEnterEvent>
#include <QTest>

namespace {

using StickerPaletteTest = StickerFixture;

TEST_F(StickerPaletteTest, TwelveKindsInTwoRowsOfSix)
{
    // The pick callback may be empty here because no tile is clicked.
    StickerPalette palette(clock, {});
    // The palette is never shown, so it has to be laid out by hand before the tiles' geometry is
    // read.
    palette.adjustSize();
    const auto &tiles = palette.tiles();
    ASSERT_EQ(tiles.size(), allStickerKinds().size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i]->kind(), allStickerKinds()[i]);
        EXPECT_EQ(tiles[i]->size(), QSize(46 + 6, 46 + 6)); // the 46 box with room to grow
        // The top tile of the same column: for i = 8 that is tile 2.
        const QRect first = tiles[i % 6]->geometry();
        EXPECT_EQ(tiles[i]->geometry().x(), first.x()); // columns line up
        if (i % 6 > 0) {
            // The step equals a tile's full width of 52, so neighbours touch; the room to grow is
            // inside each tile.
            EXPECT_EQ(tiles[i]->geometry().x() - tiles[i - 1]->geometry().x(), 46 + 6);
        }
    }
    EXPECT_EQ(tiles[6]->geometry().y() - tiles[0]->geometry().y(), 46 + 6);
    EXPECT_EQ(tiles[11]->geometry().y(), tiles[6]->geometry().y());
    EXPECT_EQ(tiles.front()->kind(), StickerKind::star);
    EXPECT_EQ(tiles.back()->kind(), StickerKind::dotGold);
}

TEST_F(StickerPaletteTest, TilesShowTheirGlyphsInAGrab)
{
    StickerPalette palette(clock, {});
    palette.adjustSize();
    const QImage image = palette.grab().toImage();
    for (std::size_t i : {std::size_t(1), std::size_t(9)}) { // heart and red dot
        // Sampled 4 below the tile's centre, then multiplied by the pixel ratio because the
        // grabbed image is in device pixels: at ratio 2, (78, 30) is read at (156, 60).
        const QPoint centre = palette.tiles()[i]->geometry().center() + QPoint(0, 4);
        EXPECT_LE(Renders::distance(image.pixelColor(centre * image.devicePixelRatio()), QColor(230, 57, 70)), 30) << i;
    }
}

TEST_F(StickerPaletteTest, HoverGrowsTheTileAndDarkensItsBacking)
{
    StickerPalette palette(clock, {});
    StickerTile *tile = palette.tiles()[3];
    EXPECT_EQ(tile->backingOpacity(), 0.03);
    // Sent straight to the tile, so the test needs neither a visible window nor a real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(tile, &enter);
    // The backing changes at once, while the growth to 1.1 follows the clock.
    EXPECT_EQ(tile->backingOpacity(), 0.08);
    clock.advance(2);
    EXPECT_NEAR(tile->presentedScale(), 1.1, 1e-9);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tile, &leave);
    clock.advance(2);
    EXPECT_NEAR(tile->presentedScale(), 1, 1e-9);
    EXPECT_EQ(tile->backingOpacity(), 0.03);
}

TEST_F(StickerPaletteTest, EachPickAddsAFreshStickerThatEnters)
{
    openWith({});
    StickerPalette palette(clock, [this](StickerKind kind) { store->addSticker(kind); });
    palette.show();
    // First tile, fifth tile and the last of the second row: star, gift and dotGold in the order
    // of the kinds.
    for (int i : {0, 4, 11})
        QTest::mouseClick(palette.tiles()[std::size_t(i)], Qt::LeftButton);
    const auto &stickers = store->list().stickers;
    ASSERT_EQ(stickers.size(), 3u);
    EXPECT_EQ(stickers[0].kind, StickerKind::star);
    EXPECT_EQ(stickers[1].kind, StickerKind::gift);
    EXPECT_EQ(stickers[2].kind, StickerKind::dotGold);
    // The scheduler has not been advanced, so none of the three has stopped being fresh.
    EXPECT_EQ(store->sheet().freshIDs().size(), 3);
    EXPECT_TRUE(palette.isVisible());
    // Even when shown without animation, an item whose id is still fresh starts its entrance at
    // 0.1; one that is not fresh would stand at 1.
    StickerItem item(*context, stickers[2].id);
    item.show(stickers[2], 1, AnimationSpec::none());
    EXPECT_NEAR(item.presentedScale(), 0.1, 1e-9);
    // The size of an added sticker is held only to the stored limits, not to one exact value.
    EXPECT_GE(stickers[2].size, 18);
    EXPECT_LE(stickers[2].size, 140);
}

} // namespace
