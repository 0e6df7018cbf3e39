#pragma once

#include "Views/Motion/AnimatedValue.h"

// How an item looks on its way in or out: at presence 1 it is itself, at 0 it is as the transition
// leaves it (transparent, smaller, lower).
struct Transition {
    struct Look {
        double opacity = 1;
        double scale = 1;   // about the item's centre
        double offsetY = 0; // downward
        bool operator==(const Look &) const = default;
    };

    bool fades = true;
    double scale = 1;   // the scale when absent
    double offsetY = 0; // the downward offset when absent

    // A fade.
    static constexpr Transition opacity() { return {}; }
    // A fade while growing from `from` (0.98 for the sheet's items).
    static constexpr Transition scaled(double from = 0.98) { return {true, from, 0}; }
    // A fade while rising from `distance` lower: the distance from the item to its container's bottom
    // edge, which the view knows.
    static constexpr Transition moveFromBottom(double distance) { return {true, 1, distance}; }

    // The look at a presence (a spring may take it past 1 or below 0: the opacity stays within 0…1).
    Look at(double presence) const;
};

// Whether one item is there, and how far along its way in or out. An item that leaves stays drawn
// until its transition ends; one that enters again comes back from where it is.
class Presence {
public:
    explicit Presence(bool present = false);

    // Enters or leaves inside the current transaction, or at once outside any.
    void setPresent(bool present, double now);
    void setPresent(bool present, const Motion::Animation &animation, double now);

    bool isPresent() const { return m_present; }
    double amount(double now) const { return m_amount.value(now); }
    Transition::Look look(const Transition &transition, double now) const
    {
        return transition.at(amount(now));
    }
    // Present, or leaving and not yet gone.
    bool isDrawn(double now) const { return m_present || m_amount.isMoving(now); }
    bool isLeaving(double now) const { return !m_present && m_amount.isMoving(now); }
    double restTime() const { return m_amount.restTime(); }

private:
    bool m_present;
    AnimatedValue m_amount;
};
