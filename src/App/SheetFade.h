#pragma once

#include "Views/Motion/AnimatedValue.h"
#include "Views/Motion/Animator.h"

#include <QtGlobal>
#include <functional>

class FrameClock;

// The sheet's fade: one opacity moved along an ease-in-out curve on the frame clock and handed to
// apply at each frame. A fade's completion runs once, on the frame it arrives, unless another fade
// or a jump came first: the newest request wins. GUI thread only.
class SheetFade {
public:
    SheetFade(FrameClock &clock, std::function<void(double)> apply, double value = 1);

    // From the value shown now to target over seconds.
    void fadeTo(double target, double seconds, std::function<void()> done = {});
    // Shows value at once, dropping any fade under way and its completion.
    void jump(double value);

    double value() const;
    double target() const { return m_value.target(); }
    bool isRunning() const { return m_animator.isRunning(); }

private:
    void frame();

    std::function<void(double)> m_apply;
    AnimatedValue m_value;
    Animator m_animator;
    quint64 m_generation = 0; // of the fade whose completion is pending
    quint64 m_pending = 0;
    std::function<void()> m_done;
};
