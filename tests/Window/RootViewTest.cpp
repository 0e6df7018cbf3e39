// The window content: the sheet's appear and swell, the tool bar following the pointer, the tutorial
// layer over the sheet, the clear margins.
#include "WindowFixture.h"

#include "Views/Sheet/HeaderItem.h"
#include "Views/Tutorial/Tutorial.h"
#include "Views/Tutorial/TutorialOverlay.h"

#include <QSettings>

#include <functional>

namespace {

// A tool bar of 300 × 44 with one button inside that takes presses of both buttons but no hover.
class FakeToolbar final : public QGraphicsObject {
public:
    // The bar and its button accept different mouse buttons, and only the bar takes hover, so the
    // tests can tell whether each item gets its own settings back after the bar has been hidden.
    FakeToolbar()
    {
        setAcceptedMouseButtons(Qt::LeftButton);
        setAcceptHoverEvents(true);
        button = new QGraphicsRectItem(10, 10, 24, 24, this);
        button->setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    }
    QRectF boundingRect() const override { return {0, 0, 300, 44}; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
    QGraphicsRectItem *button = nullptr;
};

// Two separate time sources drive these tests: the scheduler, in milliseconds, fires the hide
// delays, and the clock, in seconds, plays the fades and movements. Advancing one leaves the other
// still, so a test first lets a delay run out on the scheduler and then advances the clock to see
// the bar at rest.
struct RootViewTest : WindowFixture {
    FakeToolbar *toolbar = nullptr;

    void addToolbar()
    {
        toolbar = new FakeToolbar;
        view->setToolbar(toolbar);
    }

    void expectToolbar(bool shown, const char *when)
    {
        SCOPED_TRACE(when);
        const double sheetBottom = 22 + 848;
        // Centred in the 656-point width, x is 178. The sheet ends at 870, so the shown bar has
        // its top at 848, overlapping the sheet by 22, and the hidden one rests 10 points lower at
        // 858.
        EXPECT_EQ(toolbar->pos(), QPointF((656 - 300) / 2.0, sheetBottom - (shown ? 22 : 12)));
        EXPECT_DOUBLE_EQ(toolbar->opacity(), shown ? 1 : 0);
    }

    void expectHits(bool takes, const char *when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(toolbar->acceptedMouseButtons(), takes ? Qt::LeftButton : Qt::NoButton);
        EXPECT_EQ(toolbar->acceptHoverEvents(), takes);
        // The button must get back both of its mouse buttons, not the bar's left button alone:
        // copying the bar's own setting down to its children would fail here.
        EXPECT_EQ(toolbar->button->acceptedMouseButtons(),
                  takes ? Qt::LeftButton | Qt::RightButton : Qt::NoButton);
        // Presses are turned off through the accepted buttons and hover, never by disabling the
        // item.
        EXPECT_TRUE(toolbar->isEnabled());
    }

    void after(int ms) { scheduler->advance(std::chrono::milliseconds(ms)); }
    // The cursor into the window content, or out of it.
    void pointerIn() { QTest::mouseMove(window.get(), QPoint(300, 300)); }
    void pointerOut() { QTest::mouseMove(window.get(), QPoint(-40, -40)); }
};

// The argument false leaves the appearing unplayed: the sheet counts as appeared at once, yet its
// page is still transparent until the clock moves.
TEST_F(RootViewTest, SheetDropsStraightensAndFadesInAfterAShortDelay)
{
    build(false);
    QSettings settings(folder.filePath(QStringLiteral("tour.ini")), QSettings::IniFormat);
    Tutorial tour(settings, *scheduler);
    auto *tutorial = new TutorialOverlay(tour, clock);
    view->setTutorialLayer(tutorial);
    QGraphicsObject *page = scene->page();
    const QPointF centre = page->boundingRect().center();
    // QTransform applies the last call first: the page is turned by -2.5 degrees about its centre,
    // then lifted by 26 points.
    QTransform before;
    before.translate(0, -26);
    before.translate(centre.x(), centre.y());
    before.rotate(-2.5);
    before.translate(-centre.x(), -centre.y());
    EXPECT_TRUE(view->hasAppeared());
    clock.advance(0.09);
    EXPECT_TRUE(qFuzzyCompare(page->transform(), before)) << "it waits 0.1 s";
    EXPECT_DOUBLE_EQ(page->opacity(), 0);
    EXPECT_EQ(scene->header()->letterPose(0), TitlePainter::shown(false)) << "the title waits to pop in";
    EXPECT_EQ(tutorial->layerSize(), QSizeF(600, 848));
    EXPECT_EQ(tutorial->sceneTransform(), QTransform::fromTranslate(28, 22)) << "no tilt on the tutorial";
    // 0.39 s in all, so 0.29 s past the delay: the page is caught midway, partly opaque and still
    // above its place.
    clock.advance(0.3);
    EXPECT_GT(page->opacity(), 0.3);
    EXPECT_LT(page->transform().dy(), -1);
    clock.advance(2);
    EXPECT_TRUE(page->transform().isIdentity());
    EXPECT_DOUBLE_EQ(page->opacity(), 1);
    EXPECT_EQ(page->scenePos(), QPointF(28, 22));
    EXPECT_EQ(scene->header()->letterPose(0), TitlePainter::LetterPose{});
    EXPECT_DOUBLE_EQ(scene->header()->blockOpacity(), 1);
}

TEST_F(RootViewTest, SheetSwellsUnderAHoveringDrag)
{
    build();
    QGraphicsObject *page = scene->page();
    const QPointF centre = page->mapToScene(page->boundingRect().center());
    for (bool targeted : {true, false}) {
        store->setDropTargeted(targeted);
        clock.advance(0.05);
        const double midway = page->sceneTransform().m11();
        EXPECT_TRUE(midway > 1 && midway < 1.015) << midway;
        clock.advance(2);
        EXPECT_DOUBLE_EQ(page->sceneTransform().m11(), targeted ? 1.015 : 1);
        EXPECT_EQ(page->mapToScene(page->boundingRect().center()), centre) << "about the centre";
    }
}

TEST_F(RootViewTest, ToolbarFollowsThePointer)
{
    build(false);
    addToolbar();
    EXPECT_DOUBLE_EQ(toolbar->opacity(), 0) << "clear until the sheet appears";
    clock.advance(2);
    expectToolbar(true, "after appearing");
    expectHits(true, "after appearing");

    struct Step {
        const char *name;
        std::function<void(RootViewTest &)> act;
        bool shown;
    };
    // The steps build on each other, so their order matters: 4990 + 10 ms reaches the 5 s launch
    // hide, 1399 + 1 ms the 1.4 s after leaving, and 2400 + 100 ms the 2.5 s after the popover
    // closes. Coming back after 1000 ms cancels the pending hide.
    const Step steps[] = {
        {"4.99 s after launch", [](RootViewTest &t) { t.after(4990); }, true},
        {"5 s after launch", [](RootViewTest &t) { t.after(10); }, false},
        {"pointer in", [](RootViewTest &t) { t.pointerIn(); }, true},
        {"pointer out", [](RootViewTest &t) { t.pointerOut(); }, true},
        {"back within 1.4 s", [](RootViewTest &t) { t.after(1000); t.pointerIn(); }, true},
        {"out again", [](RootViewTest &t) { t.pointerOut(); t.after(1399); }, true},
        {"1.4 s outside", [](RootViewTest &t) { t.after(1); }, false},
        {"tutorial opens", [](RootViewTest &t) { t.view->setTutorialVisible(true); }, true},
        {"popover open while it ends", [](RootViewTest &t) {
             // The popover opens before the tutorial closes, so one of them holds the bar at every
             // moment. The 5 s wait is longer than the delay that hides it once the popover
             // closes.
             t.view->setPopoverOpen(true);
             t.view->setTutorialVisible(false);
             t.after(5000);
         }, true},
        {"popover closed 2.4 s ago", [](RootViewTest &t) { t.view->setPopoverOpen(false); t.after(2400); }, true},
        {"popover closed 2.5 s ago", [](RootViewTest &t) { t.after(100); }, false},
    };
    for (const Step &step : steps) {
        step.act(*this);
        expectHits(step.shown, step.name); // at once, before any fade
        clock.advance(2);
        expectToolbar(step.shown, step.name);
        EXPECT_EQ(view->isToolbarVisible(), step.shown) << step.name;
    }
}

// A window manager may leave out the entry of a pointer that is over the window already (mapped under
// it, or come in while the manager held the pointer): a move over the window is its entry then.
TEST_F(RootViewTest, AMoveOverTheWindowWithNoEntryBringsTheBarBack)
{
    build();
    addToolbar();
    after(5000);
    clock.advance(2);
    expectToolbar(false, "the launch hide");
    moveTo(opening.topLeft() + QPoint(320, 300)); // the window system's move, with no entry before it
    expectHits(true, "at the first move over the window");
    clock.advance(2);
    expectToolbar(true, "after the first move over the window");
    after(60000);
    expectToolbar(true, "while the pointer stays");
}

// The launch is held back and started by hand, so that the pointer can enter while there is no
// sheet yet. The 6 s afterwards go past the 5 s launch hide, which would otherwise have taken the
// bar away.
TEST_F(RootViewTest, AnEntryBeforeTheSheetAppearsCancelsTheLaunchHide)
{
    launching = false;
    build(false);
    addToolbar();
    keeper->launch();
    ASSERT_FALSE(view->hasAppeared());
    pointerIn();
    after(int(ListKeeper::launchWait.count())); // the list comes: the sheet appears
    ASSERT_TRUE(view->hasAppeared());
    after(6000);
    clock.advance(2);
    expectToolbar(true, "the pointer came before the sheet and stayed");
}

TEST_F(RootViewTest, MarginsStayClear)
{
    build();
    const QImage image = view->viewport()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The paper covers x from 28 to 628 and y from 22 to 870: the first point lies in the left
    // margin, the second beyond the bottom right corner.
    EXPECT_EQ(image.pixelColor(4, 400).alpha(), 0);
    EXPECT_EQ(image.pixelColor(650, 900).alpha(), 0);
    EXPECT_EQ(image.pixelColor(300, 500).alpha(), 255) << "the paper";
}

} // namespace

namespace {

TEST_F(RootViewTest, NothingTicksOnceTheSheetRests)
{
    build();
    addToolbar();
    QTest::mouseMove(handle(), QPoint(613, 855)); // over the corner
    // Switching the target on and straight off leaves a swell to settle, beside the corner's
    // hover, so the clock has subscribers to lose.
    store->setDropTargeted(true);
    store->setDropTargeted(false);
    EXPECT_GT(clock.subscriberCount(), 0);
    clock.advance(2);
    after(6000); // the launch hide
    // This comes after the scheduler's advance because a delay that runs out may start a fade,
    // which needs clock time to end and unsubscribe.
    clock.advance(1);
    EXPECT_EQ(clock.subscriberCount(), 0);
    EXPECT_TRUE(scheduler->pending().empty());
}

} // namespace
