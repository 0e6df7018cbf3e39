// Dragging the paper moves the window with the pointer; a press that ends where it began deselects.
#include "WindowFixture.h"

#include <vector>

namespace {

struct WindowMoveTest : WindowFixture {
    // Bare paper, away from the header, hint, signature and corner: page (60, 700).
    QPoint barePaper() const { return origin() + QPoint(28 + 60, 22 + 700); }
};

TEST_F(WindowMoveTest, PaperDragMovesTheWindowAndOnlyAClickDeselects)
{
    struct Case {
        const char *name;
        std::vector<QPoint> path; // pointer offsets from the press, the last one is the release
        bool click;
    };
    // The cases place the limit between click and drag: (2, 2) is about 2.8 from the press and
    // still a click, 3 along one axis is a drag. Only the release counts: the fifth path wanders
    // more than 50 away, ends at (1, -2), about 2.2 off, and still deselects.
    const Case cases[] = {
        {"still", {{0, 0}}, true},
        {"two points", {{2, 2}}, true},
        {"three across", {{3, 0}}, false},
        {"three down", {{0, 3}}, false},
        {"back near the start", {{40, 30}, {-60, 10}, {1, -2}}, true},
        {"drag", {{10, 5}, {40, 30}}, false},
        {"up and left", {{-35, -50}}, false},
    };
    build();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Selected again each round, since a click case clears it.
        store->sheet().select(giftA());
        // The window stays where the last case left it, so both points are read anew: (188, 802)
        // and (100, 80) in the first round, (190, 804) and (102, 82) after the (2, 2) case.
        const QPoint start = barePaper();
        const QPoint windowAtStart = origin();
        press(start);
        for (QPoint offset : c.path) {
            moveTo(start + offset);
            EXPECT_EQ(origin(), windowAtStart + offset) << "the window follows the pointer rigidly";
        }
        release(start + c.path.back());
        EXPECT_EQ(origin(), windowAtStart + c.path.back());
        EXPECT_EQ(store->sheet().selection(), c.click ? std::nullopt : std::optional(giftA()));
    }
}

TEST_F(WindowMoveTest, JournalsTheGrabOncePerDrag)
{
    build();
    const QPoint start = barePaper();
    press(start);
    moveTo(start + QPoint(20, 10));
    moveTo(start + QPoint(40, 30));
    release(start + QPoint(40, 30));
    const std::vector<QString> lines = journalOf(QStringLiteral("papier attrapé"));
    ASSERT_EQ(lines.size(), 1u);
    // The line gives the press, (188, 802) for a window at (100, 80), and neither of the later
    // moves.
    EXPECT_EQ(lines[0], QStringLiteral("papier attrapé à %1,%2").arg(start.x()).arg(start.y()));
}

TEST_F(WindowMoveTest, WithoutAWindowNothingMovesAndNothingClicks)
{
    build();
    // Only the reference is cleared; the window itself stays and still takes the events. The
    // release comes back to the press point, which would deselect in the first test.
    windowRef.setWindow(nullptr);
    store->sheet().select(giftA());
    const QPoint start = barePaper();
    const QPoint windowAtStart = origin();
    press(start);
    moveTo(start + QPoint(30, 0));
    release(start);
    EXPECT_EQ(origin(), windowAtStart);
    EXPECT_EQ(store->sheet().selection(), std::optional(giftA()));
    EXPECT_TRUE(journalOf(QStringLiteral("papier attrapé")).empty());
}

} // namespace
