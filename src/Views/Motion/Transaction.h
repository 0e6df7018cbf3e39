#pragma once

#include "Model/AnimationSpec.h"

#include <utility>

// Transactions: a change made while an animation is current (a store signal's, or a view's own
// Motion::with) moves the presented values from what is shown now along that animation; any other
// change takes effect at once.
namespace Motion {

// An animation to make a change with: a spring or a curve, started after a delay.
struct Animation {
    AnimationSpec timing;
    double delay = 0; // seconds

    constexpr Animation() = default;
    // From the bare timing that store signals carry.
    constexpr Animation(const AnimationSpec &timing, double delay = 0) : timing(timing), delay(delay) {}

    constexpr bool isNone() const { return timing.isNone(); }
    bool operator==(const Animation &) const = default;
};

// The platform's "default animation", fixed: spring(0.5, 1.0).
inline constexpr AnimationSpec defaultAnimation = AnimationSpec::spring(0.5, 1.0);

// The animation of the change being made now: the innermost open transaction's; none outside any.
const Animation &currentAnimation();

// Makes an animation current for its lifetime; transactions nest, and a none inside an animated one
// makes its changes jump. Per thread; the views use it on the GUI thread.
class Transaction {
public:
    explicit Transaction(const Animation &animation);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Animation m_animation;
    const Animation *m_outer;
};

// Runs change inside a transaction with animation and returns what it returns.
template <class Change> decltype(auto) with(const Animation &animation, Change &&change)
{
    const Transaction transaction(animation);
    return std::forward<Change>(change)();
}

} // namespace Motion
