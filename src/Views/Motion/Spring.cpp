/*
 * Solves the damped spring equation in closed form, with one formula per damping regime. The
 * constructor picks the regime, fits its coefficients to the starting value and velocity, and then
 * works out the settle time, which needs those coefficients. Nothing changes after that: at()
 * evaluates offset() for the moment asked, in whatever order moments come, and gives the exact
 * target from the settle time on.
 */
#include "Views/Motion/Spring.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// First time from `from` on after which `bound`, decreasing from there, stays at or under `limit`.
double firstTimeUnder(const std::function<double(double)> &bound, double from, double limit)
{
    if (bound(from) <= limit)
        return from;
    double low = from;
    double high = from + 0.125;
    // Doubles the reach (0.125, 0.25, 0.5 s and so on) until the crossing lies between low, still
    // above the limit, and high, at or under it.
    while (bound(high) > limit) {
        low = high;
        high = from + 2 * (high - from);
        if (high > 1e6)
            return infinity;
    }
    for (int i = 0; i < 200 && high - low > 1e-9; ++i) {
        const double middle = (low + high) / 2;
        (bound(middle) > limit ? low : high) = middle;
    }
    // The upper end, since the bound is within the limit there and not yet at low.
    return high;
}

// Same for (a + b·t)·e^(−w·t) with a, b ≥ 0, which grows until 1/w − a/b and then decreases.
double firstTimeUnderLinearDecay(double a, double b, double w, double limit)
{
    // The search has to start at the peak: for a spring released at rest the velocity bound has a
    // = 0, so it is 0 at t = 0, and a search from there would call the spring settled before it
    // moves.
    const double peak = b > 0 ? std::max(0.0, 1 / w - a / b) : 0.0;
    return firstTimeUnder([=](double t) { return (a + b * t) * std::exp(-w * t); }, peak, limit);
}

} // namespace

SpringMotion::SpringMotion(double response, double dampingFraction, State start, double target)
    : m_target(target), m_start(start)
{
    const double displacement = start.value - target;
    const bool valid = std::isfinite(response) && response > 0 && std::isfinite(dampingFraction) &&
                       dampingFraction >= 0 && std::isfinite(displacement) && std::isfinite(start.velocity);
    if (!valid || (displacement == 0 && start.velocity == 0)) {
        m_start = {target, 0}; // at rest on the target
        return;
    }
    m_omega = 2 * std::numbers::pi / response;
    m_zeta = dampingFraction;
    const double v0 = start.velocity;
    m_a = displacement;
    // Close to 1 the other two forms would divide by almost nothing: m_w and m_r2 − m_r1 both go
    // to zero there.
    if (std::abs(m_zeta - 1) < 1e-6) {
        m_regime = Regime::critical;
        m_b = v0 + m_omega * m_a;
    } else if (m_zeta < 1) {
        m_regime = Regime::under;
        m_w = m_omega * std::sqrt(1 - m_zeta * m_zeta);
        m_b = (v0 + m_zeta * m_omega * m_a) / m_w;
    } else {
        m_regime = Regime::over;
        const double root = std::sqrt(m_zeta * m_zeta - 1);
        m_r1 = -m_omega * (m_zeta - root);
        m_r2 = -m_omega * (m_zeta + root);
        // Solves a + b = displacement and r1·a + r2·b = v0; m_a still holds the whole displacement
        // here, so m_b has to come first.
        m_b = (v0 - m_r1 * m_a) / (m_r2 - m_r1); // second term's coefficient
        m_a = displacement - m_b;                // first term's
    }
    m_settle = findSettleTime();
}

SpringMotion::State SpringMotion::at(double t) const
{
    // Written as a negation so that a NaN time gives the start too.
    if (!(t > 0))
        return m_start;
    if (t >= m_settle)
        return {m_target, 0};
    const State d = offset(t);
    return {m_target + d.value, d.velocity};
}

SpringMotion::State SpringMotion::offset(double t) const
{
    switch (m_regime) {
    case Regime::rest:
        return {};
    case Regime::under: {
        const double k = m_zeta * m_omega;
        const double decay = std::exp(-k * t);
        const double c = std::cos(m_w * t);
        const double s = std::sin(m_w * t);
        return {decay * (m_a * c + m_b * s), decay * (m_start.velocity * c - (k * m_b + m_a * m_w) * s)};
    }
    case Regime::critical: {
        const double decay = std::exp(-m_omega * t);
        return {(m_a + m_b * t) * decay, (m_start.velocity - m_omega * m_b * t) * decay};
    }
    case Regime::over: {
        const double e1 = std::exp(m_r1 * t);
        const double e2 = std::exp(m_r2 * t);
        return {m_a * e1 + m_b * e2, m_r1 * m_a * e1 + m_r2 * m_b * e2};
    }
    }
    return {};
}

// From bounds of the displacement and the velocity that only decrease, so that once under the
// tolerance they stay under it.
double SpringMotion::findSettleTime() const
{
    const double limit = restTolerance;
    switch (m_regime) {
    case Regime::rest:
        return 0;
    case Regime::under: {
        const double k = m_zeta * m_omega;
        const double amplitude = std::hypot(m_a, m_b);
        const double speed = std::hypot(m_start.velocity, k * m_b + m_a * m_w);
        if (k == 0)
            return infinity;
        // size·e^(−k·t) comes down to the limit at ln(size / limit) / k. With response 0.5 and
        // damping 0.5, from 0 at rest to 1, the value takes about 1.12 s and the velocity 1.53 s,
        // so the later one decides.
        const auto under = [&](double size) { return size <= limit ? 0.0 : std::log(size / limit) / k; };
        return std::max(under(amplitude), under(speed));
    }
    case Regime::critical:
        return std::max(
            firstTimeUnderLinearDecay(std::abs(m_a), std::abs(m_b), m_omega, limit),
            firstTimeUnderLinearDecay(std::abs(m_start.velocity), m_omega * std::abs(m_b), m_omega, limit));
    case Regime::over: {
        // Adds the sizes of the terms, so that two of opposite sign cancelling for a moment do not
        // pass for rest.
        const auto bound = [](double c1, double r1, double c2, double r2) {
            return [=](double t) { return c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t); };
        };
        const double a = std::abs(m_a), b = std::abs(m_b);
        return std::max(firstTimeUnder(bound(a, m_r1, b, m_r2), 0, limit),
                        firstTimeUnder(bound(std::abs(m_r1) * a, m_r1, std::abs(m_r2) * b, m_r2), 0, limit));
    }
    }
    return 0;
}
