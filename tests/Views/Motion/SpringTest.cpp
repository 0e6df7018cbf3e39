#include "Views/Motion/Spring.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

namespace {

using State = SpringMotion::State;

struct Case {
    const char *name;
    double response;
    double damping;
    State start;
    double target;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class SpringRegimes : public ::testing::TestWithParam<Case> {};

} // namespace

TEST(Spring, ResponsePointFiveFiveOvershootsOnceAndEndsExactlyOnTheTarget)
{
    const SpringMotion spring(0.55, 0.55, {0, 0}, 30);
    double peak = 0;
    double peakTime = 0;
    for (int i = 0; i <= 2000; ++i) {
        const double t = i * 0.0005;
        const double x = spring.at(t).value;
        if (x > peak) {
            peak = x;
            peakTime = t;
        }
    }
    // Under-damped: ω = 2π/0.55, peak at π/ω_d ≈ 0.329 s, overshoot e^(−ζπ/√(1−ζ²)) ≈ 12.6 %.
    EXPECT_NEAR(peakTime, 0.3293, 0.001);
    EXPECT_NEAR(peak / 30 - 1, 0.1263, 0.0005);

    const double settle = spring.settleTime();
    ASSERT_TRUE(std::isfinite(settle));
    EXPECT_GT(settle, 0.5);
    EXPECT_LT(settle, 2.5); // a velocity under 1e-3 a second takes a while
    for (const double t : {settle, settle + 1e-9, settle + 0.5, 100.0}) {
        EXPECT_EQ(spring.at(t), (State{30, 0})) << t; // exactly, not within a tolerance
    }
    // The snap at the settle time is below the tolerance.
    const State before = spring.at(settle - 1e-9);
    EXPECT_LT(std::abs(before.value - 30), SpringMotion::restTolerance);
    EXPECT_LT(std::abs(before.velocity), SpringMotion::restTolerance);
}

// The closed forms solve x'' + 2ζω·x' + ω²(x − target) = 0 from the start, and the velocity is the
// derivative of the value, in each regime.
TEST_P(SpringRegimes, SolveTheSpringEquationFromTheStart)
{
    const Case c = GetParam();
    const SpringMotion spring(c.response, c.damping, c.start, c.target);
    EXPECT_EQ(spring.at(0), c.start);
    const double omega = 2 * std::numbers::pi / c.response;
    const double h = 1e-5;
    for (const double t : {0.01, 0.05, 0.13, 0.3, 0.47}) {
        ASSERT_LT(t + h, spring.settleTime());
        const State s = spring.at(t);
        const double slope = (spring.at(t + h).value - spring.at(t - h).value) / (2 * h);
        const double acceleration = (spring.at(t + h).velocity - spring.at(t - h).velocity) / (2 * h);
        const double scale = std::abs(c.start.value - c.target) + std::abs(c.start.velocity) / omega;
        EXPECT_NEAR(slope, s.velocity, 1e-5 * scale * omega) << t;
        const double residual =
            acceleration + 2 * c.damping * omega * s.velocity + omega * omega * (s.value - c.target);
        EXPECT_NEAR(residual, 0, 1e-4 * scale * omega * omega) << t;
    }
}

// Once settled, it stays settled: the value never strays beyond the tolerance later on.
TEST_P(SpringRegimes, StayWithinTheToleranceAfterTheSettleTimeAndRestThere)
{
    const Case c = GetParam();
    const SpringMotion spring(c.response, c.damping, c.start, c.target);
    const double settle = spring.settleTime();
    ASSERT_TRUE(std::isfinite(settle));
    for (int i = 0; i < 400; ++i) {
        const double t = settle * (1 + i / 100.0);
        EXPECT_EQ(spring.at(t), (State{c.target, 0}));
    }
    // The unsnapped motion after the settle time would indeed stay within the tolerance: check it
    // through a spring restarted from just before, which continues the same motion.
    const double t0 = settle * 0.999;
    const SpringMotion rest(c.response, c.damping, spring.at(t0), c.target);
    for (int i = 1; i < 200; ++i) {
        const State s = rest.at(settle * i / 50.0);
        EXPECT_LT(std::abs(s.value - c.target), SpringMotion::restTolerance);
        EXPECT_LT(std::abs(s.velocity), SpringMotion::restTolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Regimes, SpringRegimes,
    ::testing::Values(Case{"under", 0.55, 0.55, {0, 0}, 30}, Case{"underFast", 0.3, 0.6, {12, -40}, -5},
                      Case{"lightlyDamped", 0.5, 0.15, {1, 0}, 0}, Case{"critical", 0.5, 1.0, {0, 0}, 100},
                      Case{"criticalMoving", 0.5, 1.0, {10, 300}, 0}, Case{"over", 0.4, 1.6, {-20, 5}, 20},
                      Case{"overBackwards", 0.7, 2.5, {0, -80}, 1}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(Spring, WithoutAUsableResponseOrDampingItIsOnTheTargetAtOnce)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Bad {
        double response, damping;
        State start;
    };
    for (const Bad bad : {Bad{0, 1, {0, 0}}, Bad{-0.5, 1, {0, 0}}, Bad{nan, 1, {0, 0}}, Bad{inf, 1, {0, 0}},
                          Bad{0.5, -0.1, {0, 0}}, Bad{0.5, nan, {0, 0}}, Bad{0.5, 1, {nan, 0}},
                          Bad{0.5, 1, {0, inf}}, Bad{0.5, 1, {7, 0}}}) {
        const SpringMotion spring(bad.response, bad.damping, bad.start, 7);
        EXPECT_EQ(spring.settleTime(), 0);
        EXPECT_EQ(spring.at(0), (State{7, 0}));
        EXPECT_EQ(spring.at(0.2), (State{7, 0}));
    }
}

TEST(Spring, WithoutDampingItNeverSettles)
{
    const SpringMotion spring(0.5, 0, {0, 0}, 1);
    EXPECT_TRUE(std::isinf(spring.settleTime()));
    EXPECT_NEAR(spring.at(0.125).value, 1, 1e-9); // a quarter period: through the target
    EXPECT_NEAR(spring.at(0.25).value, 2, 1e-9);  // half a period: as far on the other side
    EXPECT_NEAR(spring.at(0.5).value, 0, 1e-9);   // back at the start
}
