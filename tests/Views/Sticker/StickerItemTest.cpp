// A sticker item: its stored limits, placement, menu, crumple and ring, on a real store with a manual
// clock and scheduler. Its move, pinch and entrance on the sheet: StickerOnSheetTest.
#include "StickerFixture.h"
#include "../../Drawing/Renders.h"
#include "Views/Sticker/StickerItem.h"
#include "Views/Sticker/StickerRules.h"

#include <QMenu>
#include <QPainter>

namespace {

// Pins the arithmetic that menu resizes, pinches and moves rely on, without a store or an item.
TEST(StickerRules, StoredValuesStayWithinLimits)
{
    struct Case {
        double size, factor, expected;
    };
    // The product is clamped to 18..140: 120 × 1.25 = 150 gives 140 and 20 × 0.8 = 16 gives 18,
    // while 40 × 1.25 = 50 passes through. The last two cases start on a limit and must stay
    // there.
    for (const Case &c : {Case{120, 1.25, 140}, Case{20, 0.8, 18}, Case{40, 1.25, 50}, Case{40, 0.8, 32},
                          Case{140, 1.25, 140}, Case{18, 0.8, 18}})
        EXPECT_DOUBLE_EQ(StickerRules::resized(c.size, c.factor), c.expected) << c.size << " × " << c.factor;
    // 50 × 3 = 150 is cut to 140. A pinch without a zoom part passes nullopt and keeps the size.
    EXPECT_DOUBLE_EQ(StickerRules::pinchedSize(50, 3), 140);
    EXPECT_DOUBLE_EQ(StickerRules::pinchedSize(50, std::nullopt), 50);
    // 350 + 30 stays 380 rather than wrapping to 20, which would send an animated turn the long
    // way back.
    EXPECT_DOUBLE_EQ(StickerRules::pinchedRotation(350, 30), 380);
    EXPECT_DOUBLE_EQ(StickerRules::pinchedRotation(350, std::nullopt), 350);
    struct Spot {
        Point in, out;
    };
    // Each axis is clamped on its own: {700, 400} changes only in x, {300, 900} only in y, {-5, 3}
    // in both.
    for (const Spot &c : {Spot{{700, 400}, {588, 400}}, Spot{{300, 900}, {300, 836}}, Spot{{-5, 3}, {12, 12}},
                          Spot{{300, 400}, {300, 400}}})
        EXPECT_EQ(StickerRules::clampedCentre(c.in), c.out) << c.in;
}

struct StickerItemTest : StickerFixture {
    const QUuid id = ModelSamples::uuid("5A1E0000-0000-4000-8000-000000000001");
    std::unique_ptr<StickerItem> item;

    void TearDown() override
    {
        item.reset(); // before the context it works with
        StickerFixture::TearDown();
    }

    // Overwrites the sticker's id with the fixture's, so tests can leave it empty. The first show
    // is not animated, so placement can be read at once.
    void make(double s, Sticker sticker)
    {
        sticker.id = id;
        openWith({sticker});
        item = std::make_unique<StickerItem>(*context, id);
        scene.addItem(item.get());
        item->show(*stored(id), s, AnimationSpec::none());
        // As the scene does: every publication goes to the item.
        QObject::connect(store.get(), &ListStore::listChanged, item.get(), [this, s](const WishList &list, const AnimationSpec &a) {
            // Once the id has left the list nothing matches, and the item keeps the state it was
            // last shown in.
            for (const Sticker &each : list.stickers)
                if (each.id == id)
                    item->show(each, s, a);
        });
    }
};

TEST_F(StickerItemTest, PlacedAtHalfScaleWithACircularHitArea)
{
    make(0.5, Sticker{{}, StickerKind::heart, {100, 200}, 40, 15});
    // Page values times 0.5: the centre (100, 200) lands on (50, 100) and the size 40 becomes a
    // side of 20.
    EXPECT_EQ(item->pos(), QPointF(50, 100));
    EXPECT_DOUBLE_EQ(item->presentedSide(), 20);
    EXPECT_DOUBLE_EQ(item->presentedScale(), 1); // not fresh: shown at once
    EXPECT_DOUBLE_EQ(item->presentedRotation(), 15);
    // The radius is 10, so (9, 0) is inside; (9, 9) lies about 12.7 from the centre, outside the
    // circle though within the 20 wide box.
    EXPECT_TRUE(item->shape().contains(QPointF(9, 0)));
    EXPECT_FALSE(item->shape().contains(QPointF(9, 9))); // a corner of the box
    EXPECT_TRUE(item->boundingRect().contains(QRectF(-14, -14, 28, 28))); // the ring's reach
}

TEST_F(StickerItemTest, MenuResizesWithinLimitsAndPeelsOff)
{
    make(0.5, Sticker{{}, StickerKind::bell, {300, 300}, 120, 0});
    QMenu menu;
    item->fillMenu(menu);
    const QList<QAction *> actions = menu.actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Agrandir"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Rétrécir"));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Décoller la gommette"));
    EXPECT_TRUE(actions[0]->shortcut().isEmpty());

    actions[0]->trigger();
    // 120 × 1.25 = 150, stored as 140.
    EXPECT_DOUBLE_EQ(stored(id)->size, 140);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Ajuster la gommette"));
    actions[0]->trigger(); // already at the top: no step
    EXPECT_EQ(undo.count(), 1);
    actions[1]->trigger();
    // Shrinking starts from the clamped 140, not from 150: 140 × 0.8 = 112, shown at half scale as
    // 56 once the clock has run.
    EXPECT_DOUBLE_EQ(stored(id)->size, 112);
    clock.advance(2);
    EXPECT_NEAR(item->presentedSide(), 56, 1e-9);

    actions[3]->trigger();
    // Peeling off first marks the sticker as crumpling; from then on its item takes no mouse
    // button.
    EXPECT_TRUE(store->sheet().crumplingIDs().contains(id));
    EXPECT_EQ(item->acceptedMouseButtons(), Qt::NoButton);
    clock.advance(0.18);
    // The scale falls from 1 to 0.15, a span of 0.85, so this is the share of the crumple done: a
    // scale of 0.575 would give 0.5. The wide bounds only require it to be under way.
    const double amount = (1 - item->presentedScale()) / 0.85;
    EXPECT_GT(amount, 0.05);
    EXPECT_LT(amount, 0.95);
    EXPECT_NE(item->graphicsEffect(), nullptr); // blurred while it crumples
    clock.advance(0.5);
    EXPECT_NEAR(item->presentedScale(), 0.15, 1e-9);
    // The clock drives the animation and the scheduler the removal from the list, so each has to
    // be advanced.
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_EQ(stored(id), nullptr);
}

TEST_F(StickerItemTest, SelectionRingIsDrawnAroundTheGlyph)
{
    make(1, Sticker{{}, StickerKind::dotGreen, {60, 60}, 40, 0});
    scene.setSceneRect(0, 0, 120, 120);
    const auto shot = [&] {
        return Renders::render(QSizeF(120, 120), 2, [&](QPainter &p) { scene.render(&p, QRectF(0, 0, 120, 120), QRectF(0, 0, 120, 120)); });
    };
    const QImage plain = shot();
    // 10 below the centre is well inside the dot's radius of 20. The next sample, 24 to the left,
    // lies 4 beyond its edge, where the ring will run, and must be empty before selection.
    EXPECT_LE(Renders::distance(Renders::at(plain, 60, 70), QColor(45, 147, 108)), 10);
    EXPECT_EQ(Renders::at(plain, 60 - 24, 60).alpha(), 0);
    store->sheet().select(id);
    const QImage ringed = shot();
    int red = 0;
    // 120 samples, one every 3 degrees, on the circle of radius 24. The colour test counts only
    // clearly red, fairly opaque pixels, so gaps between dashes drop out.
    for (double a = 0; a < 360; a += 3) {
        const double r = 24;
        const QColor c = Renders::at(ringed, 60 + r * std::cos(a * M_PI / 180), 60 + r * std::sin(a * M_PI / 180));
        red += c.alpha() > 100 && c.red() > 150 && c.green() < 90 ? 1 : 0;
    }
    EXPECT_GT(red, 40);  // dashed: most of the way round
    EXPECT_LT(red, 120); // but not all of it
}

} // namespace
