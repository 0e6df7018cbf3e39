/*
 * Decides when the tool bar shows and hides. Events set or clear a single deadline, m_hideAt, and
 * wake() acts on it once it is due; a later event replaces the deadline rather than adding one.
 * Methods that can change the visibility return the change for the caller to animate, or nothing.
 */
#include "Views/ToolbarVisibility.h"

#include "Views/Motion/Transaction.h"

void ToolbarVisibility::appeared(double now)
{
    if (!m_pointerInside)
        scheduleHide(now, launchDelay);
}

std::optional<ToolbarVisibility::Change> ToolbarVisibility::pointerEntered()
{
    m_pointerInside = true;
    m_hideAt.reset();
    return show(pointerAnimation);
}

void ToolbarVisibility::pointerLeft(double now)
{
    m_pointerInside = false;
    scheduleHide(now, pointerLeftDelay);
}

void ToolbarVisibility::setPopoverOpen(bool open, double now)
{
    if (open == m_popoverOpen)
        return;
    m_popoverOpen = open;
    if (!open)
        scheduleHide(now, popoverClosedDelay);
}

std::optional<ToolbarVisibility::Change> ToolbarVisibility::setTutorialVisible(bool visible, double now)
{
    if (visible == m_tutorialVisible)
        return std::nullopt;
    m_tutorialVisible = visible;
    if (!visible && m_pointerInside) {
        m_hideAt.reset();
        return show(pointerAnimation);
    }
    if (!visible) {
        scheduleHide(now, tutorialEndedDelay);
        return std::nullopt;
    }
    // A pending hide stays pending.
    return show(Motion::defaultAnimation);
}

std::optional<ToolbarVisibility::Change> ToolbarVisibility::wake(double now)
{
    if (!m_hideAt || now < *m_hideAt)
        return std::nullopt;
    // Used up even when the bar stays: if the pointer leaves at 10 s, the hide is due at 11.4 s; a
    // popover open then cancels it, and closing it at 20 s sets 22.5 s.
    m_hideAt.reset();
    // An open popover keeps the tool bar; nothing is scheduled again.
    if (m_popoverOpen || !m_visible)
        return std::nullopt;
    m_visible = false;
    return Change{false, AnimationSpec::easeInOut(0.3)};
}

std::optional<ToolbarVisibility::Change> ToolbarVisibility::show(const AnimationSpec &animation)
{
    if (m_visible)
        return std::nullopt;
    m_visible = true;
    return Change{true, animation};
}
