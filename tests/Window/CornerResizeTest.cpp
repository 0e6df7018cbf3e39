// Dragging the folded corner resizes the window in place, keeping the sheet's proportions.
#include "WindowFixture.h"

#include "Views/Sheet/CornerFold.h"
#include "Views/Toolbar/SheetToolbar.h"
#include "Views/Toolbar/ToolItem.h"

#include <QAction>
#include <QGraphicsView>

namespace {

struct CornerResizeTest : WindowFixture {
    // The middle of the corner square, global.
    QPoint corner() const
    {
        const SheetLayout::Placement &placed = view->placement();
        const double s = placed.scale;
        const QPointF middle = placed.fromPage(QPointF(585, 833));
        EXPECT_DOUBLE_EQ(view->corner()->side(), 30 * s);
        return origin() + middle.toPoint();
    }
};

TEST_F(CornerResizeTest, CornerDragKeepsTheAspectAndTheTopLeftWithinTheScreen)
{
    struct Case {
        const char *name;
        QPoint drag;
        QSize size; // the window after the drag
    };
    const Case cases[] = {
        // d = (42 · 1.41333 + 30) / 2.99751 = 29.81: sheet 629.81 wide.
        {"along the diagonal", {30, 42}, {686, 963}},
        {"across only", {30, 0}, {666, 935}},
        // At most what the 1200-point screen holds below the window's top at 80: (1120 − 72) / 1.41333.
        {"far beyond the screen", {500, 700}, {798, 1120}},
        // Never below 300 points of sheet.
        {"up and left", {-500, -700}, {356, 496}},
    };
    build();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window->setGeometry(opening);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->geometry(), opening);
        const QPoint start = corner();
        press(start);
        moveTo(start + c.drag / 2);
        moveTo(start + c.drag);
        EXPECT_EQ(window->geometry(), QRect(opening.topLeft(), c.size));
        release(start + c.drag);
        EXPECT_EQ(window->geometry(), QRect(opening.topLeft(), c.size));
        const SheetLayout::Placement placed = view->placement();
        EXPECT_NEAR(placed.rect.width(), c.size.width() - 56, 0.5) << "the sheet fills the new window";
    }
    EXPECT_EQ(journalOf(QStringLiteral("coin corné attrapé")).size(), std::size(cases));
}

// A window near the screen's right or bottom edge grows until its frame meets that edge, so its
// corner stays on the screen and can make the sheet smaller again.
TEST_F(CornerResizeTest, GrowingToTheBottomRightKeepsTheWholeWindowOnTheScreen)
{
    struct Case {
        const char *name;
        QRect frame; // before the drag, sheet 300 wide
        QSize size;  // after a drag far past the screen's bottom right
    };
    const Case cases[] = {
        // 1600 − 1034 = 566 points of room: a sheet of 510.
        {"near the right edge", {1034, 80, 356, 496}, {566, 793}},
        // 1200 − 600 = 600 points of room: a sheet of (600 − 72) / 1.41333 = 373.58.
        {"near the bottom edge", {200, 600, 356, 496}, {430, 600}},
    };
    build();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window->setGeometry(c.frame);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->geometry(), c.frame);
        const QPoint start = corner();
        press(start);
        for (int step = 1; step <= 4; ++step)
            moveTo(start + QPoint(1000, 1000) * step / 4);
        release(start + QPoint(1000, 1000));
        EXPECT_EQ(window->geometry(), QRect(c.frame.topLeft(), c.size));
        EXPECT_TRUE(screen.contains(window->geometry()));
        EXPECT_TRUE(screen.contains(corner())) << "the corner can still be grabbed";

        // And it makes the sheet smaller again.
        const QPoint again = corner();
        press(again);
        moveTo(again - QPoint(1000, 1000));
        release(again - QPoint(1000, 1000));
        EXPECT_EQ(window->geometry(), c.frame);
    }
}

// The tool bar keeps its size while the sheet shrinks to half: a press on the folded corner still
// grabs the corner at every size, and the bar's "Ranger la feuille" stays a click of its own.
TEST_F(CornerResizeTest, TheToolbarLeavesTheCornerReachableAtEverySize)
{
    build();
    int hides = 0;
    QAction hideAction;
    QObject::connect(&hideAction, &QAction::triggered, [&hides] { ++hides; });
    SheetActions actions;
    actions.hide = &hideAction;
    auto *bar = new SheetToolbar(*context, actions, [](ToolbarPopover, const ToolbarPopupCalls &) { return nullptr; });
    view->setToolbar(bar);
    ToolItem *hide = bar->tool(QStringLiteral("xmark"));
    ASSERT_TRUE(hide);
    const auto global = [this](QPointF page) {
        return origin() + view->mapFromScene(view->placement().fromPage(page));
    };
    for (const double sheet : {300.0, 320.0, 356.0, 400.0, 600.0}) {
        SCOPED_TRACE(sheet);
        const QRect frame(100, 80, int(sheet) + 56, int(std::ceil(SheetLayout::aspect * sheet + 72)));
        window->setGeometry(frame);
        QCoreApplication::processEvents();
        ASSERT_NEAR(view->placement().scale, sheet / 600, 1e-9);
        // The flap's middle and the square's: where a person takes the corner.
        for (const QPointF page : {QPointF(580, 828), QPointF(585, 833)}) {
            moveTo(global(page));
            clock.advance(1);
            ASSERT_TRUE(view->isToolbarVisible());
            ASSERT_DOUBLE_EQ(bar->opacity(), 1);
            const std::size_t grabs = journalOf(QStringLiteral("coin corné attrapé")).size();
            press(global(page));
            moveTo(global(page) + QPoint(30, 42));
            release(global(page) + QPoint(30, 42));
            EXPECT_EQ(journalOf(QStringLiteral("coin corné attrapé")).size(), grabs + 1) << "a resize starts";
            EXPECT_GT(window->width(), frame.width());
            EXPECT_EQ(hides, 0) << "the press did not reach the tool bar";
            window->setGeometry(frame);
            QCoreApplication::processEvents();
        }
        const QPoint tool = origin() + view->mapFromScene(hide->mapToScene(QPointF(0, 0)));
        press(tool);
        release(tool);
        EXPECT_EQ(hides, 1) << "the hide tool still takes its own click";
        hides = 0;
    }
}

TEST_F(CornerResizeTest, CornerShowsAPointingHandAndGrowsUnderThePointer)
{
    build();
    CornerFold *fold = view->corner();
    EXPECT_EQ(fold->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(fold->toolTip().isEmpty());
    QTest::mouseMove(handle(), corner() - origin());
    EXPECT_TRUE(fold->isHovering());
    clock.advance(0.2);
    EXPECT_DOUBLE_EQ(fold->scale(), CornerFold::hoverScale);
    EXPECT_EQ(fold->transformOriginPoint(), QPointF(0, 0)) << "it grows from its top-left corner";
    QTest::mouseMove(handle(), QPoint(300, 300));
    EXPECT_FALSE(fold->isHovering());
    clock.advance(0.2);
    EXPECT_DOUBLE_EQ(fold->scale(), 1);
}

} // namespace
