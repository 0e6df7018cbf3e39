// A gift item on a shown view over a real store: its gestures end in one commit each.
#include "../SheetBoard.h"

#include "Drawing/GiftPainter.h"
#include "Views/Shared/CrumpleEffect.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPointingDevice>

namespace {

using GiftItemTest = SheetBoard;

// A whole drag makes one undo step, however many moves it takes. The gift also goes to the end of
// the list, which puts it in front of the others.
TEST_F(GiftItemTest, DragCommitsOnceAndBringsTheGiftToTheEnd)
{
    start(sampleList());
    GiftItem &a = gift(giftA());
    const QPoint from = centreOf(a);
    drag(from, from + QPoint(80, 40));
    EXPECT_EQ(undoNames(), QStringList{"Déplacer le cadeau"});
    EXPECT_EQ(store->list().items.back().id, giftA());
    // The drag is given in view pixels and the store keeps page points, hence the division by s;
    // the gift starts at (120, 300).
    EXPECT_NEAR(stored(giftA()).center.x, 120 + 80 / s, 1e-9);
    EXPECT_NEAR(stored(giftA()).center.y, 300 + 40 / s, 1e-9);
    EXPECT_EQ(store->sheet().selection(), giftA());
    EXPECT_EQ(count(SheetSound::tap), 1);
    EXPECT_FALSE(a.isDragging());
    // It springs from where it was let go: nothing jumps.
    EXPECT_LT(QLineF(QPointF(onView(a, {a.item().width * s / 2, a.item().width * s / 2})), QPointF(from + QPoint(80, 40))).length(), 2);
    // After a second the spring has come to rest. Viewport points are whole pixels, so a small
    // distance is allowed.
    clock.advance(1);
    EXPECT_LT(QLineF(QPointF(centreOf(a)), QPointF(from + QPoint(80, 40))).length(), 1.5);
}

// Covers both ends of the range: a move too short to be a drag only selects, and one far too long
// still commits, with its centre held on the page.
TEST_F(GiftItemTest, DragBeyondTheEdgeIsClampedAndASmallMoveIsAClick)
{
    start(sampleList());
    const QPoint from = centreOf(gift(giftC()));
    drag(from, from + QPoint(1, 1)); // 1.41 points: no move
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(store->sheet().selection(), giftC());
    drag(from, from + QPoint(400, 600));
    // The centre stays 12 points inside the 600 by 848 page: 600 - 12 = 588 and 848 - 12 = 836.
    EXPECT_EQ(stored(giftC()).center.x, 588);
    EXPECT_EQ(stored(giftC()).center.y, 836);
    EXPECT_EQ(undo.count(), 1);
}

// Quick clicks on the tape are not merged: each is an undo step with its own pop. The click point
// is taken once, so the tape has to stay under it while its style changes.
TEST_F(GiftItemTest, FiveTapeClicksGiveFiveStepsAndFivePops)
{
    start(sampleList());
    GiftItem &b = gift(giftB());
    const QPoint tape = onView(b, GiftGeometry(b.item(), s).tape.centre);
    for (int i = 0; i < 5; ++i)
        click(tape);
    EXPECT_EQ(undoNames(), QStringList(5, QStringLiteral("Changer de scotch")));
    EXPECT_EQ(stored(giftB()).tape, TapeStyle::scotch);
    EXPECT_EQ(count(SheetSound::pop), 5);
    EXPECT_EQ(store->list().items[1].id, giftB()); // it stays in its place
}

// The gesture changes only the item's live scale and turn; the store gets one step when it ends.
// Both limits and sums are checked on the values committed.
TEST_F(GiftItemTest, NativePinchClampsAndTurns)
{
    WishList list = sampleList();
    list.items[1].width = 300;
    list.items[1].rotation = 10;
    start(list);
    const QPoint at = centreOf(gift(giftB()));
    const QPointingDevice *device = QPointingDevice::primaryPointingDevice();
    auto send = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, device, 2, QPointF(at), view->mapToScene(at), QPointF(view->viewport()->mapToGlobal(at)),
                                  value, QPointF());
        QApplication::sendEvent(view->viewport(), &event);
    };
    send(Qt::BeginNativeGesture, 0);
    send(Qt::ZoomNativeGesture, 1.2);
    send(Qt::ZoomNativeGesture, 0.8);
    send(Qt::RotateNativeGesture, 25);
    // The preview may go further than the commit: three times 300 would be 900 wide, but 540 is
    // what gets stored. The turn is simply added, 10 + 25 = 35.
    EXPECT_DOUBLE_EQ(gift(giftB()).live().scale, 3);
    EXPECT_EQ(undo.count(), 0);
    send(Qt::EndNativeGesture, 0);
    EXPECT_EQ(undoNames(), QStringList{"Ajuster le cadeau"});
    EXPECT_EQ(stored(giftB()).width, 540);
    EXPECT_EQ(stored(giftB()).rotation, 35);
    // Scale 1 and turn 0 are the neutral state. Were they not reset, the stored size and turn
    // would be shown with the gesture applied a second time.
    EXPECT_EQ(gift(giftB()).live(), (GiftRules::Live{1, 0}));
}

// The knob sits on the bottom right corner of the cut, and dragging it around the centre sets turn
// and size together. With y pointing down, taking (x, y) to (-y, x) is a clockwise quarter turn.
TEST_F(GiftItemTest, KnobTurnsAndScalesInOneStep)
{
    WishList list = sampleList();
    list.items[1].center = {300, 200}; // its knob clear of the others
    start(list);
    store->sheet().select(giftB());
    GiftItem &b = gift(giftB());
    const QPointF corner = GiftGeometry(b.item(), s).cutBounds.bottomRight();
    const QPoint knob = onView(b, corner);
    const QPoint centre = centreOf(b);
    // A quarter turn clockwise, half as far again from the centre.
    const QPoint to = centre + QPoint(-(knob - centre).y(), (knob - centre).x()) * 3 / 2;
    drag(knob, to, 8);
    EXPECT_EQ(undoNames(), QStringList{"Tourner et agrandir"});
    // The tolerances take up the rounding of knob and centre to whole pixels. The width follows
    // the distance from the centre, which ends one and a half times as long.
    EXPECT_NEAR(stored(giftB()).rotation, 90, 1);
    EXPECT_NEAR(stored(giftB()).width, 270, 3);
    // A click on the knob changes nothing.
    click(onView(b, GiftGeometry(b.item(), s).cutBounds.bottomRight()));
    EXPECT_EQ(undo.count(), 1);
}

TEST_F(GiftItemTest, DoubleClickOpensTheEditorAndDeleteButtonCrumples)
{
    start(sampleList());
    GiftItem &a = gift(giftA());
    const QPoint at = centreOf(a);
    mouse(QEvent::MouseButtonPress, at);
    mouse(QEvent::MouseButtonRelease, at);
    // Qt sends a double click in place of the second press, so the sequence is press, release,
    // double click, release.
    mouse(QEvent::MouseButtonDblClick, at);
    mouse(QEvent::MouseButtonRelease, at);
    EXPECT_EQ(edited, std::vector<QUuid>{giftA()});
    EXPECT_EQ(store->sheet().selection(), giftA());

    // The delete button lies on the top left corner of the cut, opposite the knob. From this click
    // on the gift takes no more hits, though it stays in the list until the crumpling is over.
    click(onView(a, GiftGeometry(a.item(), s).cutBounds.topLeft()));
    EXPECT_TRUE(store->sheet().crumplingIDs().contains(giftA()));
    EXPECT_FALSE(a.takesHits());
    clock.advance(0.3); // crumpling: smaller and turning
    EXPECT_LT(a.scale(), 0.8);
    EXPECT_GT(a.rotation(), 60);
    // The removal is committed after 380 ms of scheduled time: at 379 the undo stack is still
    // empty, and one more fills it. The 0.3 s given to the frame clock above do not count towards
    // it.
    advance(379);
    EXPECT_EQ(undo.count(), 0);
    advance(1);
    EXPECT_EQ(undoNames(), QStringList{"Retirer de la liste"});
    clock.advance(2); // it fades out with the list's change, then goes
    EXPECT_EQ(scene->gift(giftA()), nullptr);
}

// Reads how far the crumpling has got from the turn, which reaches 220 degrees at the full amount:
// 110 degrees past the resting angle means 0.5. Scale and blur must then match the effect at that
// same amount.
TEST_F(GiftItemTest, ACrumplingGiftIsBlurredByTwiceItsAmountAndSharpAtRest)
{
    start(sampleList());
    GiftItem &a = gift(giftA());
    EXPECT_EQ(a.graphicsEffect(), nullptr);
    const double resting = a.rotation();
    store->crumpleThenRemove({giftA()}, QStringLiteral("Retirer de la liste"));
    for (double step : {0.1, 0.1, 0.1}) {
        clock.advance(step);
        const double amount = (a.rotation() - resting) / 220;
        // Keeps the comparison strictly inside the animation, as at either end a missing or frozen
        // effect could go unnoticed.
        ASSERT_GT(amount, 0.01);
        ASSERT_LT(amount, 0.99);
        EXPECT_NEAR(a.scale(), CrumpleEffect::at(amount).scale, 1e-6);
        const auto *blur = dynamic_cast<const QGraphicsBlurEffect *>(a.graphicsEffect());
        ASSERT_NE(blur, nullptr);
        EXPECT_NEAR(blur->blurRadius(), CrumpleEffect::at(amount).blur, 1e-6);
    }
}

TEST_F(GiftItemTest, HoverLiftsASettledGiftAndDragLiftsItMore)
{
    start(sampleList());
    GiftItem &c = gift(giftC());
    const QPoint at = centreOf(c);
    hover(at);
    clock.advance(1);
    EXPECT_NEAR(c.scale(), 1.015, 1e-6);
    mouse(QEvent::MouseButtonPress, at);
    mouse(QEvent::MouseMove, at + QPoint(10, 0));
    clock.advance(1);
    EXPECT_NEAR(c.scale(), 1.06, 1e-6);
    EXPECT_GT(c.zValue(), gift(giftB()).zValue()); // above the others while lifted
    mouse(QEvent::MouseButtonRelease, at + QPoint(10, 0));
    // The pointer has to leave as well: on releasing it is still over the gift, and the hover lift
    // would remain.
    hover(QPoint(5, 5));
    clock.advance(1);
    EXPECT_NEAR(c.scale(), 1, 1e-6);
}

TEST_F(GiftItemTest, ContextMenuEntriesAndActions)
{
    WishList list = sampleList();
    list.items[0].link = QStringLiteral("jouet.fr/robot");
    // A link of blanks alone counts as none, so this gift's menu must lack the entry for opening
    // it.
    list.items[1].link = QStringLiteral("   ");
    start(list);
    // Flattens the menu to plain strings, a dash for a separator and a trailing mark for a
    // destructive entry, so one comparison covers order, separators and that flag.
    auto texts = [](const std::vector<GiftMenu::Entry> &entries) {
        QStringList out;
        for (const auto &e : entries)
            out << (e.isSeparator() ? QStringLiteral("—") : e.text) + (e.destructive ? QStringLiteral(" !") : QString());
        return out;
    };
    const QStringList withoutLink{"Écrire son nom, son prix, son lien…", "Mettre au premier plan", "Changer de scotch",
                                  "—", "Retirer de la liste !"};
    QStringList withLink = withoutLink;
    withLink.insert(1, QStringLiteral("Ouvrir le lien du cadeau"));
    EXPECT_EQ(texts(gift(giftA()).menuEntries()), withLink);
    EXPECT_EQ(texts(gift(giftB()).menuEntries()), withoutLink);

    GiftItem &a = gift(giftA());
    a.perform(GiftMenu::Action::openLink);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://jouet.fr/robot"));
    a.perform(GiftMenu::Action::editLabel);
    EXPECT_EQ(edited, std::vector<QUuid>{giftA()});
    a.perform(GiftMenu::Action::bringToFront);
    EXPECT_EQ(store->list().items.back().id, giftA());
    a.perform(GiftMenu::Action::cycleTape);
    // Only the two actions that change the list are here; opening the link and asking for the
    // label editor leave no undo step.
    EXPECT_EQ(undoNames(), (QStringList{"Mettre au premier plan", "Changer de scotch"}));
    EXPECT_EQ(count(SheetSound::pop), 1);
    a.perform(GiftMenu::Action::remove);
    // The menu's removal crumples the gift first, so its step appears only after the same 380 ms
    // as with the delete button.
    advance(380);
    EXPECT_EQ(undo.text(undo.count() - 1), QStringLiteral("Retirer de la liste"));
    EXPECT_EQ(undo.count(), 3);

    // The real menu pops up over the gift.
    const QPoint at = centreOf(gift(giftB()));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The four actions and the separator, as this gift has no usable link.
    EXPECT_EQ(menu->actions().size(), 5);
    menu->close();
}

// An address without a scheme gets https and loses the blanks around it, while one with http is
// kept as it is. A null expectation means that nothing may be opened.
TEST_F(GiftItemTest, LinksOpenOnlyAsWebAddresses)
{
    const struct {
        const char *link;
        const char *opened; // none: nothing opens
    } cases[] = {{"http://jouet.fr", "http://jouet.fr"},
                 {"  jouet.fr  ", "https://jouet.fr"},
                 {"file:///etc/passwd", "https://file///etc/passwd"}, // a host named "file", on the web
                 {"javascript:alert(1)", nullptr}};
    WishList list = sampleList();
    start(list);
    for (const auto &c : cases) {
        opened.clear();
        WishItem item = stored(giftA());
        item.link = QString::fromUtf8(c.link);
        // The changed copy is shown on the item directly and never stored, which works because the
        // action uses the link of the gift last shown.
        gift(giftA()).show(item, s, AnimationSpec::none());
        gift(giftA()).perform(GiftMenu::Action::openLink);
        if (!c.opened) {
            EXPECT_TRUE(opened.empty()) << c.link;
            continue;
        }
        ASSERT_EQ(opened.size(), 1u) << c.link;
        EXPECT_EQ(opened[0].toString(), QString::fromUtf8(c.opened));
    }
}

} // namespace
