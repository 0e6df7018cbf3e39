#pragma once

// How the views should move to a value the store just published: at once, along a spring,
// or along one of the standard cubic curves.
struct AnimationSpec {
    enum class Kind { none, spring, easeIn, easeOut, easeInOut };

    Kind kind = Kind::none;
    double response = 0;        // spring: seconds
    double dampingFraction = 0; // spring: 1 = critically damped
    double duration = 0;        // curves: seconds

    static constexpr AnimationSpec none() { return {}; }
    static constexpr AnimationSpec spring(double response, double dampingFraction)
    {
        return {Kind::spring, response, dampingFraction, 0};
    }
    static constexpr AnimationSpec easeIn(double duration) { return {Kind::easeIn, 0, 0, duration}; }
    static constexpr AnimationSpec easeOut(double duration) { return {Kind::easeOut, 0, 0, duration}; }
    static constexpr AnimationSpec easeInOut(double duration) { return {Kind::easeInOut, 0, 0, duration}; }

    constexpr bool isNone() const { return kind == Kind::none; }

    bool operator==(const AnimationSpec &) const = default;
};
