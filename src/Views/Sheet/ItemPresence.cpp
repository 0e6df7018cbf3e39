/*
 * Turns a presence that changes over time into an item's opacity, scale, vertical offset and
 * visibility. A change of presence has the animator follow it up to its rest time, and the
 * animator's callback writes the look for that moment.
 */
#include "Views/Sheet/ItemPresence.h"

ItemPresence::ItemPresence(QGraphicsItem &item, FrameClock &clock, Transition transition, bool present,
                           std::function<void()> changed)
    : m_item(item), m_transition(transition), m_presence(present), m_animator(clock, [this] { apply(); }),
      m_changed(std::move(changed))
{
    // This already reads the item's bounds and runs `changed`, so whatever they use must be
    // constructed before this object.
    apply();
}

void ItemPresence::setPresent(bool present, const Motion::Animation &animation)
{
    if (present == m_presence.isPresent())
        return;
    m_presence.setPresent(present, animation, m_animator.now());
    m_animator.follow(m_presence.restTime());
    apply();
}

void ItemPresence::apply()
{
    const double now = m_animator.now();
    const Transition::Look look = m_presence.look(m_transition, now);
    m_item.setTransformOriginPoint(m_item.boundingRect().center());
    m_item.setOpacity(look.opacity);
    m_item.setScale(look.scale);
    m_item.setTransform(QTransform::fromTranslate(0, look.offsetY));
    m_item.setVisible(m_presence.isDrawn(now));
    if (m_changed)
        m_changed();
}
