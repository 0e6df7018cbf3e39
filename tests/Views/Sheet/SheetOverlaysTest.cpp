// What the sheet lays over its content, on a real store with a manual clock: the drop highlight,
// the status cards, the snow, and a scene at rest that keeps no clock or timer running.
#include "SheetSceneFixture.h"
#include "Drawing/DropHighlight.h"
#include "Drawing/SnowPainter.h"
#include "Drawing/StatusBubble.h"
#include "Model/Preferences.h"
#include "Platform/MotionPreference.h"
#include "Support/Theme.h"
#include "Views/Sheet/BubbleStack.h"
#include "Views/Sheet/DropHighlightItem.h"
#include "Views/Sheet/SnowItem.h"
#include "Views/Sheet/StatusBubbleItem.h"

#include <QGraphicsView>
#include <QSettings>
#include <QTest>
#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <cmath>

namespace {

using namespace SceneProbe;

// The colour of a card's ground. Pixels close to it count as bare card, and those more than 60
// away as text, spinner or cross.
const QColor card(255, 253, 245);

// Starts each test on an empty kraft page with its own preferences, so that differences between
// two pictures come from the overlays and not from gifts or stickers.
struct SheetOverlays : SheetSceneTest {
    std::unique_ptr<QSettings> preferencesFile;
    // Declared after the file it is built on, so it is destroyed before it.
    std::unique_ptr<Preferences> preferences;

    void SetUp() override
    {
        SheetSceneTest::SetUp();
        // An ini file in the test's folder, which the base SetUp must have made ready, keeps these
        // settings out of the platform's own store.
        preferencesFile = std::make_unique<QSettings>(folder.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        preferences = std::make_unique<Preferences>(*preferencesFile);
        WishList list = sampleList();
        list.items.clear();
        list.stickers.clear();
        list.paper = PaperStyle::kraft; // a ground on which red, white and cream stand out
        open(list);
    }

    // Writes n small pictures and imports them: the store stays busy until their cut-outs run.
    void startImports(int n)
    {
        QList<QUrl> files;
        for (int i = 0; i < n; ++i) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            const QString path = folder.filePath(QStringLiteral("photo%1.png").arg(i));
            // A failed ASSERT leaves only this helper and the calling test goes on, so a test that
            // depends on the imports has to check the busy count itself.
            ASSERT_TRUE(picture.save(path));
            files.push_back(QUrl::fromLocalFile(path));
        }
        pictures->importFiles(files, std::nullopt, {});
    }

    // The box of the given size at the item's origin, carried into scene coordinates through its
    // present position and scale. Callers pass a card's size() to get its frame.
    static QRectF sceneRect(const QGraphicsItem *item, QSizeF size)
    {
        return item->mapRectToScene(QRectF(QPointF(0, 0), size));
    }
};

// Counts the pixels of the rectangle within a distance of 60 from the festive red, which leaves
// room for antialiased edges.
int festiveRedPixels(const QImage &image, const QRectF &rect)
{
    return near(image, rect, Color::festiveRed.toQColor(), 60);
}

TEST_F(SheetOverlays, DropHighlightOnlyWhileTargeted)
{
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    DropHighlightItem *highlight = scene.dropHighlight();
    // The highlight lies over the whole page, so it must take neither presses nor hovers from the
    // pieces under it.
    EXPECT_EQ(highlight->acceptedMouseButtons(), Qt::NoButton);
    EXPECT_FALSE(highlight->acceptHoverEvents());
    const QRectF topStrip(28 + 40, 22 + 10, 520, 8); // where the border's top run lies at s = 1
    const QImage before = renderScene(scene);
    EXPECT_FALSE(highlight->isVisible());
    EXPECT_EQ(festiveRedPixels(before, topStrip), 0);

    store->setDropTargeted(true);
    // An ease-in-out is symmetric, so half of its time gives half of the change: opacity 0.5, and
    // a scale of 0.99 half way from 0.98 to 1.
    clock.advance(0.125); // half of the 0.25 s ease-in-out
    EXPECT_NEAR(highlight->opacity(), 0.5, 0.02);
    EXPECT_NEAR(highlight->scale(), 0.99, 0.001);
    // 0.325 s in all, past the end of the fade, so the values below are exact.
    clock.advance(0.2);
    EXPECT_EQ(highlight->opacity(), 1.0);
    EXPECT_EQ(highlight->scale(), 1.0);
    const QImage shown = renderScene(scene);
    // Kept for looking at by eye. The result of save() is not checked, so a folder that can't be
    // written doesn't fail the test.
    shown.save(QStringLiteral("/tmp/17a-highlight.png"));
    EXPECT_GT(festiveRedPixels(shown, topStrip), 400);
    // labelRect() answers in page coordinates; the shift by (28, 22) is the page's place in the
    // window.
    const QRectF label = DropHighlight::labelRect(QSizeF(600, 848), 1).translated(28, 22);
    EXPECT_LE(Renders::distance(Renders::meanAround(shown, label.left() + 12, label.center().y(), 3), Qt::white), 6);
    // The fade is over by now, so what still keeps the clock going is the border.
    EXPECT_TRUE(clock.isTicking()) << "the border marches";

    store->setDropTargeted(false);
    clock.advance(0.3);
    EXPECT_FALSE(highlight->isVisible());
    // Not one pixel may differ from the picture taken before the drop, and the border must have
    // let go of the clock.
    EXPECT_EQ(differing(renderScene(scene), before, scene.sceneRect()), 0);
    EXPECT_EQ(clock.subscriberCount(), 0);
}

TEST_F(SheetOverlays, BusyCardAboveTheToastAtTheBottomOfThePage)
{
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    // The page without cards, used below to show that the probed points change colour because of
    // the cards.
    const QImage bare = renderScene(scene);
    startImports(2);
    ASSERT_EQ(store->busyCount(), 2);
    store->showToast(QStringLiteral("Collé !"));
    // Long enough for both cards to come to rest, which is what allows the tolerance of 1e-9 on
    // their places.
    clock.advance(1.5);
    BubbleStack *stack = scene.bubbles();
    StatusBubbleItem *busy = stack->busyBubble();
    StatusBubbleItem *toast = stack->toastBubble();
    ASSERT_TRUE(busy && toast);
    EXPECT_EQ(busy->text(), QStringLiteral("Je cherche l'image et je sors les ciseaux…"));
    EXPECT_TRUE(busy->showsSpinner());
    EXPECT_EQ(toast->text(), QStringLiteral("Collé !"));
    EXPECT_FALSE(toast->showsSpinner());
    const QRectF upper = sceneRect(busy, busy->size());
    const QRectF lower = sceneRect(toast, toast->size());
    // The cards are 8 apart, and the lower one ends 44 above the page's bottom edge: 22 + 848 - 44
    // = 826 in the window.
    EXPECT_NEAR(lower.top() - upper.bottom(), 8, 1e-9);
    EXPECT_NEAR(lower.bottom(), 22 + 848 - 44, 1e-9);
    EXPECT_NEAR(upper.center().x(), 28 + 300, 1e-9);
    EXPECT_NEAR(lower.center().x(), 28 + 300, 1e-9);

    const QImage shown = renderScene(scene);
    shown.save(QStringLiteral("/tmp/17a-bubbles.png"));
    for (const QRectF &bubble : {upper, lower}) {
        const QPointF inside(bubble.right() - 6, bubble.center().y()); // right padding: card only
        EXPECT_LE(Renders::distance(Renders::at(shown, inside.x(), inside.y()), card), 4);
        // The bare kraft at the same point is far from the card's colour, so the check above can't
        // pass on the ground alone.
        EXPECT_GT(Renders::distance(Renders::at(bare, inside.x(), inside.y()), card), 40);
    }
}

// The busy card turns its spinner for as long as work goes on: only the spinner's square is painted
// again, and only when its lead spoke steps (12 a second), never the card with its shadow and text.
TEST_F(SheetOverlays, TheBusySpinnerRepaintsAloneOncePerSpoke)
{
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    // Raises the count directly, without an import that could finish during the measurement. The
    // matching -1 stands at the end of the test.
    store->changeBusyCount(1);
    clock.advance(3); // the card has risen into place
    StatusBubbleItem *busy = scene.bubbles()->busyBubble();
    ASSERT_TRUE(busy && busy->showsSpinner());
    const QRectF bubble = sceneRect(busy, busy->size());
    // The layout gives the spinner's square in the card's own coordinates. The 3 points around it
    // allow for the margin of a repaint at its edges.
    const QRectF spinner =
        busy->mapRectToScene(StatusBubble::layout(busy->text(), true).spinner).adjusted(-3, -3, 3, 3);
    QList<QRectF> changed;
    QObject::connect(&scene, &QGraphicsScene::changed, [&](const QList<QRectF> &rects) {
        for (const QRectF &rect : rects) {
            // Repaints elsewhere on the sheet are left out, so that only the card is judged.
            if (rect.intersects(bubble))
                changed << rect;
        }
    });
    // QGraphicsScene reports its changes through posted calls and not at once. Delivering one may
    // post the next, hence several rounds after each frame; without them the changes of several
    // frames would merge into one report.
    const auto settle = [&scene] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(&scene);
    };
    for (int frame = 0; frame < 30; ++frame) { // the first report covers what was there before
        clock.advance(1.0 / 30);
        settle();
    }
    // Drops what the first second collected, so the counts below concern the turning spinner
    // alone.
    changed.clear();

    int repaintedFrames = 0;
    for (int frame = 0; frame < 60; ++frame) { // two seconds at 30 frames a second
        const int before = int(changed.size());
        clock.advance(1.0 / 30);
        settle();
        // Counts frames with at least one new rectangle, however many rectangles a frame reports.
        repaintedFrames += int(changed.size()) > before ? 1 : 0;
    }
    // Two seconds at 12 steps a second make 24 repaints, one every two or three frames. The limits
    // leave room for where the first step falls; repainting on each frame would give 60.
    EXPECT_GE(repaintedFrames, 20) << "the spinner turns";
    EXPECT_LE(repaintedFrames, 25) << "at most one repaint a spoke";
    for (const QRectF &rect : std::as_const(changed))
        EXPECT_TRUE(spinner.contains(rect)) << rect.x() << "," << rect.y() << " " << rect.width() << "×" << rect.height();

    // Painted in two parts, the card looks as painted whole.
    const QImage shown = renderScene(scene);
    const QPointF corner = busy->scenePos();
    QImage whole(shown.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&whole);
        painter.translate(corner);
        // Painted in one go at the place where the card rests, so that both pictures can be probed
        // at the same coordinates.
        StatusBubble::paint(painter, busy->text(), true, 0);
    }
    const QRect probe = spinner.toAlignedRect();
    int spokePixels = 0;
    for (int y = probe.top(); y <= probe.bottom(); ++y) {
        for (int x = probe.left(); x <= probe.right(); ++x)
            spokePixels += Renders::distance(shown.pixelColor(x, y), card) > 60 ? 1 : 0;
    }
    EXPECT_GT(spokePixels, 20) << "the spinner shows on the card";
    // The middle of the text is away from the spinner, so the step at which each picture shows the
    // spinner doesn't matter there.
    const QPointF textPoint = busy->mapToScene(StatusBubble::layout(busy->text(), true).text.center());
    EXPECT_LE(Renders::distance(Renders::meanAround(shown, textPoint.x(), textPoint.y(), 6),
                                Renders::meanAround(whole, textPoint.x(), textPoint.y(), 6)), 4);
    store->changeBusyCount(-1);
}

TEST_F(SheetOverlays, TheBusyCardRisesAlongTheSpringWhenAToastComesBelow)
{
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    startImports(1);
    clock.advance(1.5);
    StatusBubbleItem *busy = scene.bubbles()->busyBubble();
    ASSERT_NE(busy, nullptr);
    const double alone = busy->scenePos().y();
    EXPECT_NEAR(alone + busy->size().height(), 22 + 848 - 44, 1e-9);
    store->showToast(QStringLiteral("Collé !"));
    // Compared before the clock moves: the toast changes where the card is heading, not where it
    // is. The card then sets out from its present place.
    EXPECT_EQ(busy->scenePos().y(), alone) << "no jump";
    clock.advance(0.05);
    const double rising = busy->scenePos().y();
    // Scene y grows downwards, so a smaller value is higher on the page.
    EXPECT_LT(rising, alone);
    clock.advance(1.5);
    const StatusBubbleItem *toast = scene.bubbles()->toastBubble();
    EXPECT_LT(busy->scenePos().y(), rising);
    // The card makes room for the toast and the gap: with a toast 40 high, it would rest 48 above
    // its former place.
    EXPECT_NEAR(busy->scenePos().y(), alone - toast->size().height() - 8, 1e-9);
    EXPECT_EQ(scene.bubbles()->busyBubble(), busy) << "the same card";
}

TEST_F(SheetOverlays, ANewToastReplacesTheCardFromBelow)
{
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    store->showToast(QStringLiteral("Premier"));
    clock.advance(1.5);
    StatusBubbleItem *first = scene.bubbles()->toastBubble();
    const double restingY = first->scenePos().y();
    store->showToast(QStringLiteral("Second"));
    StatusBubbleItem *second = scene.bubbles()->toastBubble();
    // A replaced toast gets a card of its own, so the old one can leave with its old text while
    // the new one arrives.
    ASSERT_NE(second, first);
    EXPECT_EQ(second->text(), QStringLiteral("Second"));
    EXPECT_EQ(first->text(), QStringLiteral("Premier")) << "a card never changes its text";
    clock.advance(0.1);
    // A tenth of a second in, both cards are still there, each on its way.
    ASSERT_EQ(scene.bubbles()->bubbles().size(), 2u);
    EXPECT_GT(first->scenePos().y(), restingY) << "the old card goes down";
    EXPECT_LT(first->opacity(), 1.0);
    EXPECT_GT(second->scenePos().y(), restingY) << "the new card comes up";
    clock.advance(1.5);
    // The first card is gone from the stack once it has left, so its pointer is not used from here
    // on.
    EXPECT_EQ(scene.bubbles()->bubbles(), std::vector<StatusBubbleItem *>{second});
    EXPECT_NEAR(second->scenePos().y() + second->size().height(), 22 + 848 - 44, 1e-9);
}

TEST_F(SheetOverlays, SnowFallsWhileSwitchedOnAndAllowedToMove)
{
    // Switched off before the scene is built, so the sheet starts without snow and has no fade to
    // finish.
    preferences->setSnow(false);
    ManualMotionPreference motion(false);
    // The context is returned by reference, and its motion preference is replaced before the scene
    // is made from it. That preference is declared before the scene, so it outlives it.
    SheetContext &context = sheetContext(preferences.get());
    context.motion = &motion;
    SheetScene scene(context);
    scene.setContentSize(window);
    const QImage without = renderScene(scene);
    SnowItem *snow = scene.snow();
    EXPECT_FALSE(snow->isVisible());
    EXPECT_EQ(clock.subscriberCount(), 0);

    preferences->setSnow(true);
    // Just past the 0.3 s fade, so the snow is at full opacity when its flakes are looked for.
    clock.advance(0.35);
    EXPECT_EQ(snow->opacity(), 1.0);
    EXPECT_TRUE(snow->isRunning());
    const QImage with = renderScene(scene);
    with.save(QStringLiteral("/tmp/17a-snow.png"));
    const QSizeF page(600, 848);
    int seen = 0;
    for (int i = 0; i < SnowPainter::flakeCount; ++i) {
        // The painter's own formula, at the item's present time, tells where each flake should be;
        // the picture is then probed there, shifted by the page's place in the window.
        const QPointF at = SnowPainter::position(SnowPainter::flake(i, page), page, snow->time());
        if (at.x() < 4 || at.x() > 596 || at.y() < 4 || at.y() > 760)
            continue; // near the edges or fading out
        const QColor flake = Renders::at(with, 28 + at.x(), 22 + at.y());
        seen += Renders::distance(flake, QColor(244, 249, 255)) <= 40 ? 1 : 0;
    }
    // Only a minimum is asked for, as a flake need not show the full snow colour at its probed
    // point.
    EXPECT_GE(seen, 20);
    EXPECT_GT(differing(with, without, QRectF(28, 22, 600, 848)), 1000);

    // Reduced motion: the flakes stand still and the clock sleeps, the snow stays on screen.
    motion.setReduceMotion(true);
    const double frozen = snow->time();
    EXPECT_EQ(clock.subscriberCount(), 0);
    clock.advance(1);
    // Equal to the last bit: a whole second on the clock must not move the flakes at all.
    EXPECT_EQ(snow->time(), frozen);
    EXPECT_TRUE(snow->isVisible());
    motion.setReduceMotion(false);
    EXPECT_TRUE(snow->isRunning());

    preferences->setSnow(false);
    clock.advance(0.15);
    EXPECT_NEAR(snow->opacity(), 0.5, 0.02) << "half way through the 0.3 s fade";
    clock.advance(0.2);
    EXPECT_FALSE(snow->isVisible());
    EXPECT_EQ(clock.subscriberCount(), 0);
    // Once faded out, the snow leaves the page exactly as it was before it was switched on.
    EXPECT_EQ(differing(renderScene(scene), without, scene.sceneRect()), 0);
}

TEST_F(SheetOverlays, FramesRepaintOnlyWhatMoves)
{
    // A frame of snow repaints around the flakes, on the views that show it; one of the marching
    // border, its bands. Either way, repainting only that gives the whole new picture.
    preferences->setSnow(true);
    // Gives up the empty page opened by SetUp and opens the sample list instead, so that the
    // partial repaints also have to restore gifts and stickers.
    keeper.reset();
    store.reset();
    open(sampleList());
    SheetScene scene(sheetContext(preferences.get()));
    scene.setContentSize(window);
    auto view = std::make_unique<QGraphicsView>(&scene);
    // With no frame or scroll bars, and at the window's size, the view shows the whole content and
    // nothing else.
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(window.toSize());
    view->show();
    // A window that isn't exposed gets no paint events, and there would be nothing to measure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const Repaint snow = repaintOnViewAfter(*view, [&] { clock.advance(1.0 / 30); });
    view.reset();
    EXPECT_GT(snow.area, 0);
    // 5% of the page is 25440 square points; repainting the whole page would be 508800.
    EXPECT_LT(snow.area, 0.05 * 600 * 848) << "flakes, not the page";
    // A repaint that is too small passes the area check but leaves old pixels behind, and they are
    // counted here.
    EXPECT_EQ(snow.wrongPixels, 0);

    preferences->setSnow(false);
    store->setDropTargeted(true);
    // Half a second ends both the snow's fade out (0.3 s) and the highlight's fade in (0.25 s), so
    // the frame measured next holds only the march of the border.
    clock.advance(0.5);
    const Repaint border = repaintAfter(scene, [&] { clock.advance(1.0 / 30); });
    EXPECT_GT(border.area, 0);
    EXPECT_LT(border.area, 0.12 * 600 * 848) << "the border's bands, not the page";
    EXPECT_EQ(border.wrongPixels, 0);
}

TEST_F(SheetOverlays, SnowFramesHalveInABackgroundWindow)
{
    preferences->setSnow(true);
    SheetScene scene(sheetContext(preferences.get()));
    scene.setContentSize(window);
    // Runs one second in 60 steps and counts those on which the snow's time moved. A count of 30
    // means every second step, 15 every fourth; the tolerance of 1 covers the step on which the
    // count begins.
    const auto framesInASecond = [&] {
        int frames = 0;
        double last = scene.snow()->time();
        for (int i = 0; i < 60; ++i) {
            clock.advance(1.0 / 60);
            frames += scene.snow()->time() != last ? 1 : 0;
            last = scene.snow()->time();
        }
        return frames;
    };
    EXPECT_NEAR(framesInASecond(), 30, 1);
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent straight to the scene, so the test needs no real window and does not depend on which
    // one has the focus.
    QCoreApplication::sendEvent(&scene, &deactivate);
    EXPECT_NEAR(framesInASecond(), 15, 1);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&scene, &activate);
    EXPECT_NEAR(framesInASecond(), 30, 1);
}

TEST_F(SheetOverlays, AtRestNothingRuns)
{
    preferences->setSnow(false);
    SheetScene scene(sheetContext(preferences.get()));
    scene.setContentSize(window);
    renderScene(scene);
    // At rest means three things: no subscriber on the clock, no ticking, and no delayed call
    // waiting in the scheduler. The check is made after a render both times, so painting must not
    // start anything either.
    const auto idle = [&] {
        EXPECT_EQ(clock.subscriberCount(), 0);
        EXPECT_FALSE(clock.isTicking());
        EXPECT_TRUE(scheduler->pending().empty());
    };
    idle();
    // Everything that moves comes to rest again.
    store->setPaper(PaperStyle::sapin);
    store->setDropTargeted(true);
    store->addSticker(StickerKind::star);
    store->showToast(QStringLiteral("Coucou"));
    // Shows that the changes above did set things moving, without which the last check would prove
    // nothing.
    EXPECT_TRUE(clock.isTicking());
    store->setDropTargeted(false);
    // The toast's lifetime has to run out first; only then can the two seconds on the clock carry
    // its card away and finish the other animations.
    advance(int(ListStore::toastLifetime.count()));
    clock.advance(2);
    renderScene(scene);
    idle();
}

// A notice's cross keeps clear of its text: whatever the first line's length, some card shows between
// the text's last ink on the cross's rows and the cross.
TEST_F(SheetOverlays, TheNoticeCrossKeepsClearOfItsText)
{
    // A short text and a long one, as the end of the first line falls at a different distance from
    // the cross.
    const QString texts[] = {QStringLiteral("Collé !"),
                             QStringLiteral("La dernière fois, je n'ai pas pu enregistrer ta liste : je l'avais mise à "
                                            "l'abri, la revoilà 👍")};
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Clears the notice of the previous pass, so that the card measured is the one for this
        // text.
        store->dismissNotice();
        store->showNotice(text);
        clock.advance(1.5);
        const StatusBubbleItem *notice = scene.bubbles()->noticeBubble();
        ASSERT_TRUE(notice && notice->isClosable());
        const QRectF frame = sceneRect(notice, notice->size());
        const QImage shown = renderScene(scene);
        const int crossLeft = int(std::floor(frame.right() - 13));
        // Stays at -1 when no ink is found, which the ASSERT below catches before the gap is
        // worked out from it.
        int inkRight = -1;
        // Only the rows beside the cross matter, 6 to 14 below the card's top. The columns start 4
        // in from the left, past the card's edge, and stop short of the cross so that its own ink
        // isn't taken for text.
        for (int y = int(frame.top()) + 6; y <= int(frame.top()) + 14; ++y) {
            for (int x = int(frame.left()) + 4; x < crossLeft; ++x) {
                if (Renders::distance(shown.pixelColor(x, y), card) > 60)
                    inkRight = std::max(inkRight, x);
            }
        }
        ASSERT_GE(inkRight, 0) << "the first line's ink";
        // With the cross starting at 400, the last ink may be at 390 at the furthest.
        EXPECT_GE(crossLeft - inkRight, 10) << "text beside the cross";
        const QRectF cross(frame.right() - 13, frame.top() + 6, 7, 7);
        // The square is 7 by 7, so 49 pixels of card colour would mean an empty one; fewer show
        // that something is drawn there.
        EXPECT_LT(near(shown, cross, card, 60), 49) << "the cross";
    }
}

} // namespace
