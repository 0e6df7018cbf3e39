#pragma once

#include "Views/Motion/Animator.h"
#include "Views/Motion/Transition.h"

#include <QGraphicsItem>
#include <functional>

// An item that enters and leaves with a transition (fade, scale from its centre, rise from below):
// it is shown while present or leaving, hidden once its exit ended, and takes clock frames only
// while it moves. `changed` runs after each new look (the item's own follow-up, such as its timeline).
class ItemPresence {
public:
    ItemPresence(QGraphicsItem &item, FrameClock &clock, Transition transition, bool present,
                 std::function<void()> changed = {});
    ItemPresence(const ItemPresence &) = delete;
    ItemPresence &operator=(const ItemPresence &) = delete;

    void setPresent(bool present, const Motion::Animation &animation);
    bool isPresent() const { return m_presence.isPresent(); }
    // The presence now: 1 present, 0 gone.
    double amount() const { return m_presence.amount(m_animator.now()); }
    bool isMoving() const { return m_animator.isRunning(); }

private:
    void apply();

    QGraphicsItem &m_item;
    Transition m_transition;
    Presence m_presence;
    Animator m_animator;
    std::function<void()> m_changed;
};
