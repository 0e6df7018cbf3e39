/*
 * Turns a presence amount into a look, and a change of presence into an animated move of that
 * amount between 0 and 1.
 */
#include "Views/Motion/Transition.h"

#include <algorithm>

Transition::Look Transition::at(double presence) const
{
    const double absence = 1 - presence;
    return {fades ? std::clamp(presence, 0.0, 1.0) : 1.0, scale + (1 - scale) * presence, offsetY * absence};
}

Presence::Presence(bool present) : m_present(present), m_amount(present ? 1 : 0) {}

void Presence::setPresent(bool present, double now)
{
    setPresent(present, Motion::currentAnimation(), now);
}

void Presence::setPresent(bool present, const Motion::Animation &animation, double now)
{
    // Repeating the present state leaves a running transition alone.
    if (present == m_present)
        return;
    m_present = present;
    m_amount.set(present ? 1 : 0, animation, now);
}
