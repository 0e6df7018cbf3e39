// The sheet scene on a real store: what it shows of the open list, rendered offscreen, and how it
// follows the store's changes with the same items.
#include "SheetSceneFixture.h"
#include "Drawing/PaperLook.h"
#include "Views/Sheet/EmptyHintItem.h"
#include "Views/Sheet/HeaderItem.h"
#include "Views/Sheet/PaperItem.h"
#include "Views/Sheet/SignatureItem.h"

#include <limits>

namespace {

using namespace SceneProbe;

// Each style gets its own store and scene, so no fade from an earlier paper can tint the colour
// that is read.
TEST_F(SheetSceneTest, ShowsThePaperStyleOfTheList)
{
    // Page spots clear of each style's pattern and of the hint's lines, the header being empty.
    struct Case {
        PaperStyle style;
        // In page points, so the page's corner is added before reading: kraft's (250, 300) is
        // sampled at (278, 322) of the image.
        QPointF spot;
    };
    const Case cases[] = {
        {PaperStyle::seyes, QPointF(300, 20)},
        {PaperStyle::journal, QPointF(300, 10)},
        {PaperStyle::sapin, QPointF(264, 624)},
        {PaperStyle::kraft, QPointF(250, 300)},
    };
    for (const Case &c : cases) {
        WishList list = emptyList(c.style);
        // emptyList drops only gifts and stickers and keeps the sample's texts, so those drawn at
        // the top are blanked here to keep ink off the spots.
        list.title = list.greeting = list.message = QString();
        open(list);
        SheetScene scene(sheetContext());
        scene.setContentSize(window);
        // Both directions fit exactly here: 656 - 56 = 600 wide, 920 - 72 = 848 high. The spots
        // hold only at this scale of 1.
        EXPECT_EQ(scene.placement().rect, QRectF(28, 22, 600, 848));
        const QImage image = renderScene(scene);
        const QColor seen = Renders::meanAround(image, 28 + c.spot.x(), 22 + c.spot.y(), 3);
        EXPECT_LE(Renders::distance(seen, PaperLook::baseColor(c.style).toQColor()), 16)
            << toString(c.style).toStdString() << " shows " << seen.name().toStdString();
        // x = 2 lies 26 points left of the page's edge at 28, and alpha 0 means nothing at all was
        // painted there.
        EXPECT_EQ(Renders::at(image, 2, 400).alpha(), 0) << "the margin beyond the shadow stays clear";
        keeper.reset();
        store.reset();
    }
}

TEST_F(SheetSceneTest, WritesTheHeaderAndSignatureInTheInk)
{
    open(emptyList(PaperStyle::kraft));
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    EXPECT_EQ(scene.header()->title(), QStringLiteral("Ma liste"));
    EXPECT_EQ(scene.header()->greeting(), QStringLiteral("Cher Père Noël,"));
    EXPECT_EQ(scene.signature()->text(), QStringLiteral("Léa"));
    const QImage image = renderScene(scene);
    const QColor ink = PaperLook::ink(PaperStyle::kraft).toQColor();
    const QPointF page = scene.placement().rect.topLeft();
    // The layout's rectangles are relative to the page, hence the shift by the page's corner
    // before probing the scene's image.
    const auto &header = scene.header()->layout();
    // Antialiased strokes blend into the paper, so only pixels within 30 of the ink count, and a
    // little over 20 of them prove that text is there.
    EXPECT_GT(near(image, header.greetingRect.translated(page), ink, 30), 20);
    EXPECT_GT(near(image, header.messageRect.translated(page), ink, 30), 20);
    EXPECT_GT(near(image, scene.signature()->layout().textRect.translated(page), ink, 30), 20);
}

TEST_F(SheetSceneTest, EmptyHintOnlyWithoutGiftsAndStickers)
{
    struct Case {
        bool gifts, stickers, hint;
    };
    // All four combinations: either kind of content alone is enough to hide the hint.
    const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    WishList full = sampleList();
    full.paper = PaperStyle::journal;
    for (const Case &c : cases) {
        WishList list = full;
        if (!c.gifts)
            list.items.clear();
        if (!c.stickers)
            list.stickers.clear();
        // The previous turn's scene has already gone out of scope here, so the store is replaced
        // with no scene left on it.
        keeper.reset();
        store.reset();
        open(list);
        SheetScene scene(sheetContext());
        scene.setContentSize(window);
        EXPECT_EQ(scene.emptyHint()->isVisible(), c.hint) << c.gifts << c.stickers;
        const QImage shown = renderScene(scene);
        // The same sheet with the hint taken away by hand: what the hint's box looks like without it.
        const bool visible = scene.emptyHint()->isVisible();
        // Where the hint is already hidden this changes nothing, so the two renders must match
        // exactly; where it shows, more than 1000 pixels of its box must differ.
        scene.emptyHint()->setVisible(false);
        const QImage without = renderScene(scene);
        scene.emptyHint()->setVisible(visible);
        const QRectF box = scene.emptyHint()->layout().box.translated(scene.placement().rect.topLeft());
        const int changed = differing(shown, without, box);
        if (c.hint)
            EXPECT_GT(changed, 1000);
        else
            EXPECT_EQ(changed, 0);
    }
}

TEST_F(SheetSceneTest, PaperChangeFadesOnTheSameItem)
{
    open(emptyList(PaperStyle::seyes));
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    PaperItem *paper = scene.paper();
    // Comparing this list later checks both the identity of the items and their stacking order, so
    // a rebuilt or restacked item fails.
    const QList<QGraphicsItem *> before = scene.items();
    const QImage start = renderScene(scene);
    const QColor seyes = seenAtBareSpot(start);
    const QColor sapin = PaperLook::baseColor(PaperStyle::sapin).toQColor();
    store->setPaper(PaperStyle::sapin); // ease-in-out over 0.35 s
    EXPECT_EQ(scene.paper(), paper);
    EXPECT_EQ(scene.items(), before);
    // The style is the new one at once, while the picture still shows the old one: only the mix
    // moves with the clock.
    EXPECT_EQ(paper->style(), PaperStyle::sapin);
    EXPECT_EQ(differing(renderScene(scene), start, scene.sceneRect()), 0) << "nothing jumps";

    clock.advance(0.175); // half way along a symmetric curve
    EXPECT_NEAR(paper->mix(), 0.5, 0.02);
    const QColor halfway = seenAtBareSpot(renderScene(scene));
    // Being more than 20 away from both papers rules out a switch that merely happens late or
    // early.
    EXPECT_GT(Renders::distance(halfway, seyes), 20);
    EXPECT_GT(Renders::distance(halfway, sapin), 20);

    // 0.175 + 0.2 = 0.375 s, past the 0.35 s of the fade, so the mix must be exactly 1 and the old
    // style dropped.
    clock.advance(0.2);
    EXPECT_EQ(paper->mix(), 1.0);
    EXPECT_FALSE(paper->previousStyle().has_value());
    const QImage image = renderScene(scene);
    EXPECT_LE(Renders::distance(seenAtBareSpot(image), sapin), 16);
    EXPECT_EQ(scene.ink(), PaperLook::ink(PaperStyle::sapin).toQColor());
    EXPECT_LE(near(image, scene.header()->layout().greetingRect.translated(28, 22),
                   PaperLook::ink(PaperStyle::seyes).toQColor(), 30),
              0)
        << "the header takes the new paper's ink";
    // A finished fade must leave the clock, or frames would go on being asked for with nothing
    // moving.
    EXPECT_EQ(clock.subscriberCount(), 0);
}

TEST_F(SheetSceneTest, ListSwitchUpdatesTextsInPlace)
{
    WishList other = emptyList(PaperStyle::kraft);
    // emptyList copies the sample's id, so the second list needs its own to be told apart from the
    // open one.
    other.id = ModelSamples::uuid("00000000-0000-4000-8000-000000000002");
    other.title = QStringLiteral("Pour Noël");
    other.greeting = QStringLiteral("Bonjour");
    other.message = QString();
    other.signature = QStringLiteral("Tom");
    // openList is given only an id, so the list has to be in storage before the switch.
    storage->files().save(other);
    open(sampleList());
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    HeaderItem *header = scene.header();
    EXPECT_FALSE(scene.emptyHint()->isVisible());

    keeper->openList(other.id);
    // No view shows this scene, so the switch is complete on return; in a shown view it waits for
    // the gifts' looks. The checks below mean nothing on the old list, hence the assertion.
    ASSERT_EQ(store->list().id, other.id);
    EXPECT_EQ(scene.header(), header);
    EXPECT_EQ(header->title(), QStringLiteral("Pour Noël"));
    EXPECT_EQ(header->greeting(), QStringLiteral("Bonjour"));
    EXPECT_EQ(header->message(), QString());
    EXPECT_EQ(scene.signature()->text(), QStringLiteral("Tom"));
    EXPECT_EQ(scene.paper()->style(), PaperStyle::kraft);
    EXPECT_TRUE(scene.emptyHint()->isVisible());
}

TEST_F(SheetSceneTest, LaysOutAgainOnResize)
{
    open(emptyList(PaperStyle::kraft));
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    // The width leaves 500 - 56 = 444, and 444 / 600 = 0.74; the height would allow (1200 - 72) /
    // 848, about 1.33, so the smaller one wins.
    scene.setContentSize({500, 1200}); // set by the width: s = 0.74
    EXPECT_EQ(scene.sceneRect(), QRectF(0, 0, 500, 1200));
    EXPECT_DOUBLE_EQ(scene.placement().scale, 0.74);
    // The margins do not scale: the page's corner stays put while its size becomes 444 by 848 ×
    // 0.74 = 627.52.
    EXPECT_EQ(scene.page()->pos(), QPointF(28, 22));
    EXPECT_NEAR(scene.paper()->size().width(), 444, 1e-9);
    EXPECT_NEAR(scene.paper()->size().height(), 627.52, 1e-9);
    EXPECT_NEAR(scene.paper()->fold(), 22.2, 1e-9);
    EXPECT_DOUBLE_EQ(scene.header()->layout().s, 0.74);
    EXPECT_DOUBLE_EQ(scene.emptyHint()->layout().s, 0.74);
    EXPECT_DOUBLE_EQ(scene.signature()->layout().s, 0.74);
}

TEST_F(SheetSceneTest, DegenerateSizesDoNotBreakIt)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QSizeF sizes[] = {{0, 0}, {-5, 10}, {1, 1}, {nan, nan}, {inf, 300}, {100000, 3}, {3, 100000}};
    open(sampleList());
    SheetScene scene(sheetContext());
    // One scene takes all the sizes in turn, so a bad one must not spoil the layout of the next.
    for (const QSizeF size : sizes) {
        scene.setContentSize(size);
        const SheetLayout::Placement &placement = scene.placement();
        // Comparisons with NaN are false, so a plain minimum could let one through; finiteness is
        // checked as well as the floor of 0.2, a page 120 wide.
        EXPECT_TRUE(std::isfinite(placement.scale) && placement.scale >= 0.2) << size.width() << "×" << size.height();
        EXPECT_TRUE(std::isfinite(placement.rect.x()));
        // A fixed image, since renderScene takes its size from the scene, which may here be zero,
        // not finite or huge.
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Nothing is compared: the step passes if painting at this scale returns.
        scene.render(&painter, QRectF(0, 0, 64, 64), QRectF(0, 0, 200, 200));
    }
}

} // namespace
