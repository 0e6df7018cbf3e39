#include "Views/Motion/Ease.h"

#include <gtest/gtest.h>

namespace {

using Kind = AnimationSpec::Kind;

// The cubic Bézier from (0, 0) to (1, 1) through (x1, y1) and (x2, y2), solved for x by bisection.
double bezierAt(double x1, double y1, double x2, double y2, double x)
{
    const auto coordinate = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    double low = 0, high = 1;
    for (int i = 0; i < 100; ++i) {
        const double middle = (low + high) / 2;
        (coordinate(x1, x2, middle) < x ? low : high) = middle;
    }
    return coordinate(y1, y2, (low + high) / 2);
}

struct Curve {
    Kind kind;
    double x1, y1, x2, y2;
};

} // namespace

TEST(Ease, TheThreeCurvesAreTheStandardCubicBeziers)
{
    const Curve curves[] = {
        {Kind::easeIn, 0.42, 0, 1, 1}, {Kind::easeOut, 0, 0, 0.58, 1}, {Kind::easeInOut, 0.42, 0, 0.58, 1}};
    for (const Curve &c : curves) {
        for (const double p : {0.05, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 0.97}) {
            // QEasingCurve solves the curve for x to within a few 1e-4.
            EXPECT_NEAR(Ease::value(c.kind, p), bezierAt(c.x1, c.y1, c.x2, c.y2, p), 5e-4)
                << int(c.kind) << " at " << p;
        }
        EXPECT_EQ(Ease::value(c.kind, 0), 0);
        EXPECT_EQ(Ease::value(c.kind, -0.5), 0);
        EXPECT_EQ(Ease::value(c.kind, 1), 1);
        EXPECT_EQ(Ease::value(c.kind, 3), 1);
    }
    // Not Qt's quadratic family, which the names might suggest.
    EXPECT_GT(
        std::abs(Ease::value(Kind::easeIn, 0.5) - QEasingCurve(QEasingCurve::InQuad).valueForProgress(0.5)),
        0.05);
}

TEST(Ease, EaseInOutOverPointThreeSecondsIsHalfWayAtPointOneFive)
{
    const AnimationSpec timing = AnimationSpec::easeInOut(0.3);
    EXPECT_NEAR(Ease::value(timing.kind, 0.15 / timing.duration), 0.5, 1e-9);
}

TEST(Ease, SlopesFollowTheCurves)
{
    // Ease-in starts flat and ends steep, ease-out the other way round; ease-in-out is flat at both.
    EXPECT_LT(Ease::slope(Kind::easeIn, 0.01), 0.1);
    EXPECT_GT(Ease::slope(Kind::easeIn, 0.99), 1.5);
    EXPECT_GT(Ease::slope(Kind::easeOut, 0.01), 1.5);
    EXPECT_LT(Ease::slope(Kind::easeOut, 0.99), 0.1);
    for (const double p : {0.2, 0.5, 0.8}) {
        const double h = 1e-3;
        const double secant =
            (Ease::value(Kind::easeInOut, p + h) - Ease::value(Kind::easeInOut, p - h)) / (2 * h);
        EXPECT_NEAR(Ease::slope(Kind::easeInOut, p), secant, 1e-3);
    }
    EXPECT_EQ(Ease::slope(Kind::easeInOut, 0), 0);
    EXPECT_EQ(Ease::slope(Kind::easeInOut, 1), 0);
}
