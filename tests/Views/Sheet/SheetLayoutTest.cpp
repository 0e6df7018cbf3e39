// The sheet's place in the window content, and window points to page points.
#include "Views/Sheet/SheetLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(SheetLayout, PlacementByContentSize)
{
    struct Case {
        QSizeF content;
        QRectF sheet;
        double scale;
    };
    const Case cases[] = {
        {{656, 920}, {28, 22, 600, 848}, 1},               // exact fit
        {{300, 200}, {90, 22, 120, 169.6}, 0.2},           // the floor, overflowing the window
        {{100, 2000}, {-10, 22, 120, 169.6}, 0.2},         // the floor, wider than the window
        {{1000, 920}, {200, 22, 600, 848}, 1},             // set by the height
        {{500, 1200}, {28, 22, 444, 627.52}, 0.74},        // set by the width
        {{1156, 1626.6666666666667}, {28, 22, 1100, 1554.6666666666667}, 11.0 / 6},
    };
    for (const Case &c : cases) {
        const SheetLayout::Placement p = SheetLayout::rect(c.content);
        EXPECT_NEAR(p.rect.x(), c.sheet.x(), 1e-9) << c.content.width() << "x" << c.content.height();
        EXPECT_DOUBLE_EQ(p.rect.y(), c.sheet.y());
        EXPECT_NEAR(p.rect.width(), c.sheet.width(), 1e-9) << c.content.width();
        EXPECT_NEAR(p.rect.height(), c.sheet.height(), 1e-9) << c.content.width();
        EXPECT_NEAR(p.scale, c.scale, 1e-12) << c.content.width();
        // The sheet keeps the page's proportions and is centred.
        EXPECT_NEAR(p.rect.height() / p.rect.width(), 848.0 / 600, 1e-12);
        EXPECT_NEAR(p.rect.center().x(), c.content.width() / 2, 1e-9);
    }
}

TEST(SheetLayout, WindowPointsToPagePointsAndBack)
{
    struct Case {
        QSizeF content;
        QPointF window;
        QPointF page;
    };
    const Case cases[] = {
        {{656, 920}, {28, 22}, {0, 0}},
        {{656, 920}, {628, 870}, {600, 848}},
        {{656, 920}, {0, 0}, {-28, -22}}, // the margin lies outside the page
        {{356, 496}, {178, 22 + 212}, {300, 424}}, // s = 0.5, the centre
        {{300, 200}, {90 + 12, 22 + 24}, {60, 120}}, // s = 0.2
    };
    for (const Case &c : cases) {
        const SheetLayout::Placement p = SheetLayout::rect(c.content);
        const QPointF page = p.toPage(c.window);
        EXPECT_NEAR(page.x(), c.page.x(), 1e-9) << c.window.x() << "," << c.window.y();
        EXPECT_NEAR(page.y(), c.page.y(), 1e-9) << c.window.x() << "," << c.window.y();
        const QPointF back = p.fromPage(c.page);
        EXPECT_NEAR(back.x(), c.window.x(), 1e-9);
        EXPECT_NEAR(back.y(), c.window.y(), 1e-9);
    }
}

} // namespace
