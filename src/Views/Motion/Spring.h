#pragma once

#include <limits>

// A damped spring of mass 1, given by its response (seconds per undamped oscillation) and damping
// fraction (1 = critically damped): stiffness (2π / response)², damping 4π·fraction / response.
// Solved in closed form from a starting value and velocity towards a target; it rests exactly on the
// target from settleTime() on, so values that come to rest are the target itself, not a near miss.
class SpringMotion {
public:
    struct State {
        double value = 0;
        double velocity = 0; // per second
        bool operator==(const State &) const = default;
    };

    // Both displacement and velocity must stay under this for the spring to count as settled.
    static constexpr double restTolerance = 1e-3;

    // A response that is not a positive finite number, or a negative damping fraction, gives a motion
    // that is at the target at once.
    SpringMotion(double response, double dampingFraction, State start, double target);

    // The state t seconds after the start; before the start the start itself.
    State at(double t) const;
    // Seconds from the start after which the value stays within restTolerance of the target and the
    // velocity within restTolerance of 0, for good; infinite for an undamped spring that moves.
    double settleTime() const { return m_settle; }
    double target() const { return m_target; }

private:
    enum class Regime { rest, under, critical, over };

    State offset(double t) const; // displacement from the target and velocity
    double findSettleTime() const;

    Regime m_regime = Regime::rest;
    double m_target = 0;
    double m_omega = 0; // undamped angular frequency
    double m_zeta = 0;
    // The displacement: e^(−ζω·t)·(a·cos w·t + b·sin w·t) under-damped, (a + b·t)·e^(−ω·t) critically
    // damped, a·e^(r1·t) + b·e^(r2·t) over-damped.
    double m_a = 0, m_b = 0, m_w = 0, m_r1 = 0, m_r2 = 0;
    State m_start;
    double m_settle = 0;
};
