// A sticker on the sheet: its stored limits, placement, move, menu, entrance and crumple, on a real
// store with a manual clock and scheduler.
#include "StickerFixture.h"
#include "../../Drawing/Renders.h"
#include "Views/Sticker/StickerItem.h"
#include "Views/Sticker/StickerRules.h"

#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>

namespace {

TEST(StickerRules, StoredValuesStayWithinLimits)
{
    struct Case {
        double size, factor, expected;
    };
    for (const Case &c : {Case{120, 1.25, 140}, Case{20, 0.8, 18}, Case{40, 1.25, 50}, Case{40, 0.8, 32},
                          Case{140, 1.25, 140}, Case{18, 0.8, 18}})
        EXPECT_DOUBLE_EQ(StickerRules::resized(c.size, c.factor), c.expected) << c.size << " × " << c.factor;
    EXPECT_DOUBLE_EQ(StickerRules::pinchedSize(50, 3), 140);
    EXPECT_DOUBLE_EQ(StickerRules::pinchedSize(50, std::nullopt), 50);
    EXPECT_DOUBLE_EQ(StickerRules::pinchedRotation(350, 30), 380);
    EXPECT_DOUBLE_EQ(StickerRules::pinchedRotation(350, std::nullopt), 350);
    struct Spot {
        Point in, out;
    };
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

    void make(double s, Sticker sticker)
    {
        sticker.id = id;
        openWith({sticker});
        item = std::make_unique<StickerItem>(*context, id);
        scene.addItem(item.get());
        item->show(*stored(id), s, AnimationSpec::none());
        // As the scene does: every publication goes to the item.
        QObject::connect(store.get(), &ListStore::listChanged, item.get(), [this, s](const WishList &list, const AnimationSpec &a) {
            for (const Sticker &each : list.stickers)
                if (each.id == id)
                    item->show(each, s, a);
        });
    }

    void mouse(QEvent::Type type, QPointF scenePos)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        event.setScenePos(scenePos);
        scene.sendEvent(item.get(), &event);
    }

    void drag(QPointF from, QPointF to)
    {
        mouse(QEvent::GraphicsSceneMousePress, from);
        mouse(QEvent::GraphicsSceneMouseMove, (from + to) / 2);
        mouse(QEvent::GraphicsSceneMouseMove, to);
        mouse(QEvent::GraphicsSceneMouseRelease, to);
    }
};

TEST_F(StickerItemTest, PlacedAtHalfScaleWithACircularHitArea)
{
    make(0.5, Sticker{{}, StickerKind::heart, {100, 200}, 40, 15});
    EXPECT_EQ(item->pos(), QPointF(50, 100));
    EXPECT_DOUBLE_EQ(item->presentedSide(), 20);
    EXPECT_DOUBLE_EQ(item->presentedScale(), 1); // not fresh: shown at once
    EXPECT_DOUBLE_EQ(item->presentedRotation(), 15);
    EXPECT_TRUE(item->shape().contains(QPointF(9, 0)));
    EXPECT_FALSE(item->shape().contains(QPointF(9, 9))); // a corner of the box
    EXPECT_TRUE(item->boundingRect().contains(QRectF(-14, -14, 28, 28))); // the ring's reach
}

TEST_F(StickerItemTest, MoveCommitsTheClampedCentreAndAlwaysTaps)
{
    make(0.5, Sticker{{}, StickerKind::star, {500, 400}, 40, 0});
    mouse(QEvent::GraphicsSceneMousePress, {250, 200});
    mouse(QEvent::GraphicsSceneMouseMove, {300, 200}); // 50 displayed points: 100 page points
    EXPECT_TRUE(item->isDragging());
    EXPECT_EQ(store->selection(), id);
    EXPECT_EQ(item->zValue(), 10);
    EXPECT_EQ(item->pos(), QPointF(300, 200));
    EXPECT_DOUBLE_EQ(stored(id)->center.x, 500); // nothing stored while it moves
    mouse(QEvent::GraphicsSceneMouseRelease, {300, 200});
    EXPECT_EQ(stored(id)->center, (Point{588, 400}));
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Déplacer la gommette"));
    EXPECT_FALSE(item->isDragging());
    EXPECT_EQ(item->zValue(), 0);
    clock.advance(2);
    EXPECT_EQ(item->pos(), QPointF(294, 200));

    // There and back again: no step, still the tap.
    drag({294, 200}, {250, 250});
    const int steps = undo.count();
    drag({250, 250}, {294, 200});
    EXPECT_EQ(undo.count(), steps + 1);
    drag({294, 200}, {294.5, 200.5}); // under a point: a tap, no move
    EXPECT_EQ(undo.count(), steps + 1);
    const auto taps = std::count(played.begin(), played.end(), SheetSound::tap);
    EXPECT_EQ(taps, 3);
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
    EXPECT_DOUBLE_EQ(stored(id)->size, 140);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Ajuster la gommette"));
    actions[0]->trigger(); // already at the top: no step
    EXPECT_EQ(undo.count(), 1);
    actions[1]->trigger();
    EXPECT_DOUBLE_EQ(stored(id)->size, 112);
    clock.advance(2);
    EXPECT_NEAR(item->presentedSide(), 56, 1e-9);

    actions[3]->trigger();
    EXPECT_TRUE(store->crumplingIDs().contains(id));
    EXPECT_EQ(item->acceptedMouseButtons(), Qt::NoButton);
    clock.advance(0.18);
    const double amount = (1 - item->presentedScale()) / 0.85;
    EXPECT_GT(amount, 0.05);
    EXPECT_LT(amount, 0.95);
    EXPECT_NE(item->graphicsEffect(), nullptr); // blurred while it crumples
    clock.advance(0.5);
    EXPECT_NEAR(item->presentedScale(), 0.15, 1e-9);
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_EQ(stored(id), nullptr);
}

TEST_F(StickerItemTest, PinchFoldsIntoOneClampedCommit)
{
    make(1, Sticker{{}, StickerKind::moon, {300, 300}, 50, 350});
    item->pinchChanged(3, std::nullopt);
    EXPECT_NEAR(item->presentedScale() * item->presentedSide(), 150, 1e-9); // live, unclamped
    item->pinchEnded(3, 30);
    EXPECT_DOUBLE_EQ(stored(id)->size, 140);
    EXPECT_DOUBLE_EQ(stored(id)->rotation, 380);
    EXPECT_EQ(undo.count(), 1);
    clock.advance(2);
    EXPECT_NEAR(item->presentedScale() * item->presentedSide(), 140, 1e-9);
    EXPECT_NEAR(item->presentedRotation(), 380, 1e-9);
}

TEST_F(StickerItemTest, FreshStickerPlaysItsEntranceThenLeavesFreshIDs)
{
    openWith({});
    store->addSticker(StickerKind::teddy);
    const Sticker added = store->list().stickers.back();
    ASSERT_TRUE(store->freshIDs().contains(added.id));
    auto fresh = std::make_unique<StickerItem>(*context, added.id);
    fresh->show(added, 1, AnimationSpec::none());
    EXPECT_NEAR(fresh->presentedScale(), 0.1, 1e-9);
    EXPECT_NEAR(fresh->presentedRotation(), added.rotation - 90, 1e-9);
    clock.advance(0.3);
    EXPECT_GT(fresh->presentedScale(), 0.9); // overshoots on its way
    scheduler->advance(std::chrono::milliseconds(599));
    EXPECT_TRUE(store->freshIDs().contains(added.id));
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(store->freshIDs().contains(added.id));
    clock.advance(3);
    EXPECT_NEAR(fresh->presentedScale(), 1, 1e-9);

    // Gone during its entrance: no longer fresh either.
    store->addSticker(StickerKind::star);
    const QUuid second = store->list().stickers.back().id;
    auto gone = std::make_unique<StickerItem>(*context, second);
    gone->show(store->list().stickers.back(), 1, AnimationSpec::none());
    gone.reset();
    EXPECT_FALSE(store->freshIDs().contains(second));
}

TEST_F(StickerItemTest, SelectionRingIsDrawnAroundTheGlyph)
{
    make(1, Sticker{{}, StickerKind::dotGreen, {60, 60}, 40, 0});
    scene.setSceneRect(0, 0, 120, 120);
    const auto shot = [&] {
        return Renders::render(QSizeF(120, 120), 2, [&](QPainter &p) { scene.render(&p, QRectF(0, 0, 120, 120), QRectF(0, 0, 120, 120)); });
    };
    const QImage plain = shot();
    EXPECT_LE(Renders::distance(Renders::at(plain, 60, 70), QColor(45, 147, 108)), 10);
    EXPECT_EQ(Renders::at(plain, 60 - 24, 60).alpha(), 0);
    store->select(id);
    const QImage ringed = shot();
    int red = 0;
    for (double a = 0; a < 360; a += 3) {
        const double r = 24;
        const QColor c = Renders::at(ringed, 60 + r * std::cos(a * M_PI / 180), 60 + r * std::sin(a * M_PI / 180));
        red += c.alpha() > 100 && c.red() > 150 && c.green() < 90 ? 1 : 0;
    }
    EXPECT_GT(red, 40);  // dashed: most of the way round
    EXPECT_LT(red, 120); // but not all of it
}

} // namespace
