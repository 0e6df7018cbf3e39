#pragma once

#include "Model/AnimationSpec.h"

#include <optional>

// When the floating tool bar shows and hides, as a state machine driven by events and times
// (seconds on one monotonic clock). It runs no timer: the owner schedules a wake-up at pendingHide()
// and then calls wake() with that time.
class ToolbarVisibility {
public:
    static constexpr double launchDelay = 5;
    static constexpr double pointerLeftDelay = 1.4;
    static constexpr double popoverClosedDelay = 2.5;
    static constexpr double tutorialEndedDelay = 2.5;
    static constexpr AnimationSpec pointerAnimation = AnimationSpec::spring(0.35, 0.8);

    // A change of visibility and the animation it is made with.
    struct Change {
        bool visible = true;
        AnimationSpec animation;
        bool operator==(const Change &) const = default;
    };

    // The tutorial's visibility when the window content is made: only its later changes count.
    explicit ToolbarVisibility(bool tutorialVisible = false) : m_tutorialVisible(tutorialVisible) {}

    // The first appearance of the window content: hides launchDelay later, unless the pointer came in
    // before.
    void appeared(double now);
    std::optional<Change> pointerEntered();
    void pointerLeft(double now);
    // Changes only count from the first one on; repeating the current value does nothing.
    void setPopoverOpen(bool open, double now);
    // The tour ending under the pointer counts as the pointer over the window content: the bar shows
    // and stays until the pointer leaves. Ending with the pointer away, it hides a while later.
    std::optional<Change> setTutorialVisible(bool visible, double now);
    // Runs the pending hide if it is due at now.
    std::optional<Change> wake(double now);

    bool isVisible() const { return m_visible; }
    bool isPointerInside() const { return m_pointerInside; }
    // When the pending hide is due; none when nothing is pending.
    std::optional<double> pendingHide() const { return m_hideAt; }

private:
    void scheduleHide(double now, double after) { m_hideAt = now + after; }
    std::optional<Change> show(const AnimationSpec &animation);

    bool m_visible = true;
    bool m_pointerInside = false;
    bool m_popoverOpen = false;
    bool m_tutorialVisible = false;
    std::optional<double> m_hideAt;
};
