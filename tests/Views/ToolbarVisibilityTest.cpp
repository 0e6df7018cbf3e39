// The tool bar's show and hide timeline: scripts of timed events, probed at given times.
#include "Views/ToolbarVisibility.h"

#include "Views/Motion/Transaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Kinds of script line. Apart from probe, which only reads isVisible, each one becomes a single
// call on the bar in play.
enum class Ev { appear, enter, leave, popoverOpen, popoverClosed, tutorialShown, tutorialHidden, probe };

// One line of a script, with t in seconds on the script's own clock. Steps must stand in ascending
// t, because play neither sorts them nor goes back in time.
struct Step {
    double t;
    Ev event;
    bool visible = false; // expected at a probe
};

// Plays the script like the scene would: a wake-up at each pending hide, the events in time order.
void play(ToolbarVisibility &bar, const std::vector<Step> &script, const std::string &name)
{
    for (const Step &s : script) {
        // Hides due up to and including s.t fire first, each at its own due time. A probe at
        // exactly 5.0 therefore already sees the launch hide's result, and an event at the same
        // instant as a hide comes after it. wake has to clear the pending hide or move it on, even
        // when it decides to keep the bar, or this loop would not end.
        while (bar.pendingHide() && *bar.pendingHide() <= s.t)
            bar.wake(*bar.pendingHide());
        switch (s.event) {
        case Ev::appear: bar.appeared(s.t); break;
        // An entry takes no time because it shows the bar at once and drops a pending hide instead
        // of scheduling one.
        case Ev::enter: bar.pointerEntered(); break;
        case Ev::leave: bar.pointerLeft(s.t); break;
        case Ev::popoverOpen: bar.setPopoverOpen(true, s.t); break;
        case Ev::popoverClosed: bar.setPopoverOpen(false, s.t); break;
        case Ev::tutorialShown: bar.setTutorialVisible(true, s.t); break;
        case Ev::tutorialHidden: bar.setTutorialVisible(false, s.t); break;
        case Ev::probe: EXPECT_EQ(bar.isVisible(), s.visible) << name << " at " << s.t; break;
        }
    }
}

TEST(ToolbarVisibility, Timelines)
{
    struct Script {
        std::string name;
        std::vector<Step> steps;
    };
    const Ev P = Ev::probe;
    // Expected times come from three delays: 5 s after the appearance, 1.4 s after a leave, 2.5 s
    // after a popover or the tutorial closes. In "the latest leave counts", the entry at 3 drops
    // the hide due at 3.4, and the leave at 3.2 sets a new one at 4.6, hence the probes at 4.5 and
    // 4.61. In "brings back a bar hidden meanwhile", the popover closed at 8 hides the bar at 10.5
    // although the pointer is still on it, so the tutorial's end at 12 shows it again.
    const std::vector<Script> scripts = {
        {"launch hide at 5", {{0, Ev::appear}, {0, P, true}, {4.99, P, true}, {5.0, P, false}}},
        {"an entry cancels the launch hide",
         {{0, Ev::appear}, {2, Ev::enter}, {6, P, true}, {100, P, true}}},
        {"an entry before the appearance too", {{0, Ev::enter}, {1, Ev::appear}, {7, P, true}, {100, P, true}}},
        {"leaving hides 1.4 s later",
         {{0, Ev::appear}, {2, Ev::enter}, {3, Ev::leave}, {4.39, P, true}, {4.4, P, false}}},
        {"leaving and coming back within 1.4 s keeps it",
         {{0, Ev::appear}, {1, Ev::enter}, {3, Ev::leave}, {4, Ev::enter}, {4.5, P, true}, {20, P, true}}},
        {"the latest leave counts",
         {{0, Ev::appear}, {1, Ev::enter}, {2, Ev::leave}, {3, Ev::enter}, {3.2, Ev::leave},
          {4.5, P, true}, {4.61, P, false}}},
        {"a leave replaces the launch hide",
         {{0, Ev::appear}, {4.5, Ev::leave}, {5.5, P, true}, {5.91, P, false}}},
        {"an open popover keeps it, closing hides 2.5 s later",
         {{0, Ev::appear}, {1, Ev::enter}, {2, Ev::popoverOpen}, {3, Ev::leave}, {10, P, true},
          {12, Ev::popoverClosed}, {14.49, P, true}, {14.5, P, false}}},
        {"a popover open at the launch hide keeps it, with nothing rescheduled",
         {{0, Ev::appear}, {4, Ev::popoverOpen}, {5, P, true}, {60, P, true}}},
        {"closing a popover under a resting pointer still hides",
         {{0, Ev::appear}, {1, Ev::enter}, {2, Ev::popoverOpen}, {3, Ev::popoverClosed},
          {5.49, P, true}, {5.5, P, false}, {7, Ev::enter}, {7, P, true}}},
        {"the tutorial shows it without cancelling the launch hide",
         {{0, Ev::appear}, {0.9, Ev::tutorialShown}, {1, P, true}, {5, P, false}}},
        {"the tutorial brings it back after a hide",
         {{0, Ev::appear}, {5, P, false}, {8, Ev::tutorialShown}, {8, P, true}, {30, P, true}}},
        {"the tutorial ending with the pointer away hides 2.5 s later",
         {{0, Ev::appear}, {1, Ev::enter}, {2, Ev::tutorialShown}, {3, Ev::leave}, {4, Ev::tutorialHidden},
          {6.49, P, true}, {6.5, P, false}}},
        {"the tutorial ending under the pointer keeps it until the pointer leaves",
         {{0, Ev::appear}, {1, Ev::enter}, {2, Ev::tutorialShown}, {4, Ev::tutorialHidden}, {60, P, true},
          {61, Ev::leave}, {62.39, P, true}, {62.4, P, false}}},
        {"the tutorial ending under the pointer brings back a bar hidden meanwhile",
         {{0, Ev::appear}, {0.9, Ev::tutorialShown}, {5, P, false}, {6, Ev::enter}, {7, Ev::popoverOpen},
          {8, Ev::popoverClosed}, {10.5, P, false}, {12, Ev::tutorialHidden}, {12, P, true}, {60, P, true}}},
        {"no change, no schedule",
         {{0, Ev::appear}, {1, Ev::enter}, {2, Ev::popoverClosed}, {3, Ev::tutorialHidden}, {60, P, true}}},
        {"visible before the first appearance",
         {{0, P, true}, {1, Ev::leave}, {2, P, true}, {2.4, P, false}}},
    };
    for (const Script &s : scripts) {
        // A fresh bar for each script keeps pointer, popover and tutorial state, and a pending
        // hide, from leaking into the next.
        ToolbarVisibility bar;
        play(bar, s.steps, s.name);
    }
}

// Calls the bar directly instead of through play, because the returned changes matter here: an
// empty optional means that the call changed nothing on screen.
TEST(ToolbarVisibility, ChangesCarryTheirAnimations)
{
    ToolbarVisibility bar;
    bar.appeared(0);
    EXPECT_EQ(bar.pendingHide(), 5.0);
    // An early wake must also leave the hide pending, otherwise the wake at 5 would have nothing
    // to do.
    EXPECT_EQ(bar.wake(4.9), std::nullopt); // not due yet
    const auto hide = bar.wake(5);
    ASSERT_TRUE(hide);
    EXPECT_EQ(*hide, (ToolbarVisibility::Change{false, AnimationSpec::easeInOut(0.3)}));
    EXPECT_EQ(bar.pendingHide(), std::nullopt);

    const auto back = bar.pointerEntered();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (ToolbarVisibility::Change{true, AnimationSpec::spring(0.35, 0.8)}));
    EXPECT_EQ(bar.pointerEntered(), std::nullopt); // already shown

    bar.wake(6);
    // The leave at 10 makes the hide due at 11.4, which gives the tutorial a hidden bar to bring
    // back.
    bar.pointerLeft(10);
    bar.wake(11.4);
    EXPECT_FALSE(bar.isVisible());
    const auto tutorial = bar.setTutorialVisible(true, 12);
    ASSERT_TRUE(tutorial);
    // Coming back for the tutorial uses the default animation, not the spring of a pointer entry.
    EXPECT_EQ(*tutorial, (ToolbarVisibility::Change{true, Motion::defaultAnimation}));
}

// A tutorial already open at construction does not hold back the launch hide, and reporting it as
// visible again is no change.
TEST(ToolbarVisibility, ATutorialOpenAtLaunchCountsOnlyFromItsFirstChange)
{
    ToolbarVisibility bar(/*tutorialVisible=*/true);
    bar.appeared(0);
    EXPECT_EQ(bar.setTutorialVisible(true, 1), std::nullopt);
    EXPECT_EQ(bar.pendingHide(), 5.0); // untouched
    bar.setTutorialVisible(false, 2);
    // Closing the tutorial at 2 with the pointer away replaces the launch hide at 5 by one at 2 +
    // 2.5 = 4.5.
    EXPECT_EQ(bar.pendingHide(), 4.5);
}

} // namespace
