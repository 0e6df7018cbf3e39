/*
 * Moves one opacity on the frame clock; a generation number tells a fade that has arrived from one
 * replaced meanwhile.
 */
#include "App/SheetFade.h"

#include "Model/AnimationSpec.h"

#include <utility>

SheetFade::SheetFade(FrameClock &clock, std::function<void(double)> apply, double value)
    : m_apply(std::move(apply)), m_value(value), m_animator(clock, [this] { frame(); })
{
    if (m_apply)
        m_apply(value);
}

void SheetFade::fadeTo(double target, double seconds, std::function<void()> done)
{
    const quint64 generation = ++m_generation;
    m_pending = generation;
    m_done = std::move(done);
    m_animator.set(m_value, target, Motion::Animation(AnimationSpec::easeInOut(seconds)));
    if (!m_animator.isRunning())
        frame(); // nothing to move (already there, or no duration): arrives at once
}

void SheetFade::jump(double value)
{
    // With m_pending at 0, a late frame finds no completion to run.
    ++m_generation;
    m_pending = 0;
    m_done = nullptr;
    m_value.jump(value);
    if (m_apply)
        m_apply(value);
}

double SheetFade::value() const
{
    return m_animator.value(m_value);
}

void SheetFade::frame()
{
    if (m_apply)
        m_apply(value());
    if (m_pending == 0 || m_pending != m_generation || m_value.isMoving(m_animator.now()))
        return;
    m_pending = 0;
    // Taken out before the call: done() may call fadeTo(), which stores a new completion that
    // clearing m_done afterwards would lose.
    std::function<void()> done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(); // may start another fade
}
