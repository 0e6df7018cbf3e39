// The borderless window's move by its paper and resize by its corner, as pure rules.
#include "Views/Sheet/WindowGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QRect standard(100, 50, 656, 920); // sheet 600 wide
const QPointF grab(700, 900);            // window-local

TEST(CornerResize, FollowsThePointerAlongThePageDiagonal)
{
    struct Case {
        const char *name;
        QRect frame0;
        QPointF move;
        std::optional<QRect> available;
        double sheetWidth;
        QSize size;
    };
    // Screens whose available area starts at the standard frame's top, so all of its height counts.
    const auto tall = [](int height) { return QRect(0, standard.y(), 4000, height); };
    const Case cases[] = {
        {"diagonal", standard, {30, 42.4}, tall(1440), 630, {686, 963}},
        {"right only", standard, {30, 0}, tall(1440), 610.0083031848645, {666, 935}},
        {"down only", standard, {0, 42.4}, tall(1440), 619.9916968151355, {676, 949}},
        {"no move", standard, {0, 0}, tall(1440), 600, {656, 920}},
        {"shrink to the floor", standard, {-500, -700}, tall(1440), 300, {356, 496}},
        {"screen limit 800", standard, {400, 560}, tall(800), 515.0943396226415, {571, 800}},
        {"floor over a 400 screen", standard, {400, 560}, tall(400), 300, {356, 496}},
        {"cap 1100", standard, {2000, 3000}, tall(4000), 1100, {1156, 1627}},
        {"no screen", standard, {2000, 3000}, std::nullopt, 1100, {1156, 1627}},
        {"no screen, small pointer move", standard, {30, 42.4}, std::nullopt, 630, {686, 963}},
        // The window grows no further than the area's right and bottom edges from its top-left corner.
        {"room below the frame's top", standard, {400, 560}, QRect(0, 0, 4000, 900), 550.4716981132075, {606, 850}},
        {"room right of the frame's left", standard, {400, 560}, QRect(0, 0, 800, 4000), 644, {700, 983}},
        {"area with an offset", QRect(1100, 80, 356, 496), {900, 1200}, QRect(40, 30, 1600, 1000), 484, {540, 757}},
        // The width at the grab comes from the frame by the placement rule, floor included.
        {"grab from a wide frame", QRect(0, 0, 1000, 920), {0, 0}, QRect(0, 0, 4000, 1440), 600, {656, 920}},
        {"grab below the floor", QRect(0, 0, 150, 150), {0, 0}, QRect(0, 0, 4000, 1440), 300, {356, 496}},
    };
    for (const Case &c : cases) {
        const WindowGeometry::Resize r =
            WindowGeometry::cornerResize(c.frame0, grab, grab + c.move, c.available);
        EXPECT_NEAR(r.sheetWidth, c.sheetWidth, 1e-9) << c.name;
        EXPECT_NEAR(r.width, c.sheetWidth + 56, 1e-9) << c.name;
        EXPECT_NEAR(r.height, 1.4133333333333333 * c.sheetWidth + 72, 1e-9) << c.name;
        EXPECT_EQ(r.geometry.size(), c.size) << c.name;
        EXPECT_EQ(r.geometry.topLeft(), c.frame0.topLeft()) << c.name;
        if (c.available && c.sheetWidth > 300) {
            EXPECT_TRUE(c.available->contains(r.geometry)) << c.name;
        }
    }
}

TEST(CornerResize, RoundedFrameGivesBackTheSheetWidth)
{
    for (const QPointF move : {QPointF(55, 12), QPointF(-13.3, 7.7), QPointF(1, 1), QPointF(250, 0)}) {
        const auto r = WindowGeometry::cornerResize(standard, grab, grab + move, QRect(0, 0, 4000, 1490));
        // The window content recomputes about the same sheet from the integer frame.
        const double w = std::max(120.0, std::min((r.geometry.height() - 72) / 1.4133333333333333,
                                                   r.geometry.width() - 56.0));
        EXPECT_NEAR(w, r.sheetWidth, 0.75) << move.x() << "," << move.y();
        EXPECT_GE(r.geometry.height(), r.height) << move.x() << "," << move.y();
    }
}

TEST(WindowDrag, MovesRigidlyAndClicksOnlyWithinTheClickDistance)
{
    struct Case {
        QPointF end;
        bool click;
    };
    const QPointF press(500, 400);
    const Case cases[] = {
        {{500, 400}, true},   {{502, 398}, true},   {{502.9, 402.9}, true},
        {{503, 400}, false},  {{500, 397}, false},  {{540, 430}, false},
    };
    for (const Case &c : cases) {
        WindowDrag drag;
        drag.press(press, {200, 100});
        EXPECT_EQ(drag.step(c.end), QPoint(200, 100) + (c.end - press).toPoint());
        EXPECT_EQ(drag.hasLeftClickDistance(c.end), !c.click) << c.end.x() << "," << c.end.y();
        EXPECT_EQ(drag.finish(c.end), c.click) << c.end.x() << "," << c.end.y();
        EXPECT_FALSE(drag.isActive());
    }
}

TEST(WindowDrag, WanderingBackIsAClickButAHandedOverDragNeverIs)
{
    WindowDrag drag;
    drag.press({10, 10}, {0, 0});
    EXPECT_EQ(drag.step({-300, 900}), QPoint(-310, 890)); // no clamping at screen edges
    EXPECT_TRUE(drag.finish({11, 9}));

    drag.press({10, 10}, {0, 0});
    drag.handOver();
    EXPECT_EQ(drag.step({11, 10}), std::nullopt);
    EXPECT_FALSE(drag.finish({10, 10}));

    // A release that never came is forgotten at the next press.
    drag.press({10, 10}, {0, 0});
    drag.handOver();
    drag.press({50, 50}, {5, 5});
    EXPECT_EQ(drag.step({60, 40}), QPoint(15, -5));
    EXPECT_TRUE(drag.finish({51, 51}));

    // Without a press (no window at the grab) nothing moves and nothing clicks.
    WindowDrag idle;
    EXPECT_EQ(idle.step({1, 1}), std::nullopt);
    EXPECT_FALSE(idle.finish({0, 0}));
}

} // namespace
