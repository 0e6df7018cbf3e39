// Snow: the flakes' closed form, their fade, and identical frames at identical times.
#include "Drawing/SnowPainter.h"
#include "Renders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The canvas size in points that the flake and frame tests share.
const QSizeF sheet(600, 848);

TEST(SnowPainter, FlakeZeroOnTheSheet)
{
    const SnowPainter::Flake f = SnowPainter::flake(0, sheet);
    EXPECT_NEAR(f.speed, 27.424, 1e-3);
    EXPECT_NEAR(f.radius, 3.339, 1e-3);
    EXPECT_NEAR(f.x0, 266.616, 1e-3);
    EXPECT_NEAR(f.phase, 0.4443, 1e-4);
    EXPECT_NEAR(f.sway, 15.155, 1e-3);
    EXPECT_NEAR(f.swaySpeed, 0.7387, 1e-4);
    struct Case {
        double t;
        QPointF centre;
    };
    // From one row to the next y grows by ten seconds of speed: 375.064 + 10 × 27.424 = 649.30. x
    // stays within sway = 15.155 of x0 = 266.616, to its right at t = 0 and to its left at t = 10.
    const Case cases[] = {{0, {271.835, 375.064}}, {10, {256.264, 649.305}}};
    for (const Case &c : cases) {
        const QPointF at = SnowPainter::position(f, sheet, c.t);
        EXPECT_NEAR(at.x(), c.centre.x(), 1e-3) << c.t;
        EXPECT_NEAR(at.y(), c.centre.y(), 1e-3) << c.t;
    }
}

TEST(SnowPainter, NarrowCanvasHalvesMotionButNotBelowMinimumRadius)
{
    for (int i = 0; i < SnowPainter::flakeCount; ++i) {
        const SnowPainter::Flake wide = SnowPainter::flake(i, sheet);
        // Half the width halves speed and sway, but the radius stops at a factor of 0.6: flake 0
        // goes from 3.339 to about 2.003, not to 1.67. The timing of the sway doesn't change.
        const SnowPainter::Flake narrow = SnowPainter::flake(i, QSizeF(300, 424));
        EXPECT_DOUBLE_EQ(narrow.speed, wide.speed / 2) << i;
        EXPECT_DOUBLE_EQ(narrow.sway, wide.sway / 2) << i;
        EXPECT_NEAR(narrow.radius, wide.radius * 0.6, 1e-12) << i;
        EXPECT_DOUBLE_EQ(narrow.phase, wide.phase) << i;
        EXPECT_DOUBLE_EQ(narrow.swaySpeed, wide.swaySpeed) << i;
    }
}

TEST(SnowPainter, FlakesFadeOverTheLastEightyPoints)
{
    struct Case {
        double y, f;
    };
    // The fade is the distance to the bottom edge over 80, held between 0 and 1: (848 - 808) / 80
    // = 0.5.
    const Case cases[] = {{-15, 1}, {400, 1}, {768, 1}, {808, 0.5}, {848, 0}, {860, 0}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(SnowPainter::fade(c.y, 848), c.f) << c.y;
}

TEST(SnowPainter, FramesAreAFunctionOfTime)
{
    auto frame = [](double t) {
        return Renders::render(sheet, 1, [&](QPainter &p) { SnowPainter::paint(p, sheet, t); });
    };
    // Large enough that a float, with steps of 64 here, would lose the extra 1/30 s and make both
    // frames equal; a double still resolves it.
    const double t = 760000000.25;
    EXPECT_EQ(frame(t), frame(t));
    EXPECT_NE(frame(t), frame(t + 1.0 / 30));
    // Flake 0 at t = 0: the flake's white over its halo's blue-grey.
    const QImage still = frame(0);
    const QColor centre = Renders::at(still, 271.835, 375.064);
    EXPECT_GT(centre.alpha(), 230);
    EXPECT_GT(centre.blue(), 240);
    // A time that is not a number must leave the canvas as clear as a painter that draws nothing.
    const QImage nothing = frame(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(nothing, Renders::render(sheet, 1, [](QPainter &) {}));
}

TEST(SnowSchedule, PauseAndInterval)
{
    struct Case {
        bool reduceMotion, allowsMotion, paused;
    };
    // Snow runs in one row of the four: motion allowed and not reduced.
    const Case cases[] = {{false, true, false}, {false, false, true}, {true, true, true}, {true, false, true}};
    for (const Case &c : cases)
        EXPECT_EQ(SnowSchedule::paused(c.reduceMotion, c.allowsMotion), c.paused) << c.reduceMotion << c.allowsMotion;
    EXPECT_DOUBLE_EQ(SnowSchedule::interval(true), 1.0 / 30);
    EXPECT_DOUBLE_EQ(SnowSchedule::interval(false), 1.0 / 15);
}

} // namespace
