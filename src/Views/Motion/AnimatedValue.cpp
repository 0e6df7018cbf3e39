/*
 * Computes a value in motion from at most two segments: the current course and a delayed one that
 * waits for its start. set builds a segment from the value and velocity of the course before it,
 * and state picks the segment for the given time and evaluates it. Reading changes nothing; a
 * waiting segment takes over in segmentAt by time alone and is moved into m_current at the next
 * set.
 */
#include "Views/Motion/AnimatedValue.h"

#include "Views/Motion/Ease.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool isCurve(AnimationSpec::Kind kind)
{
    return kind == AnimationSpec::Kind::easeIn || kind == AnimationSpec::Kind::easeOut ||
           kind == AnimationSpec::Kind::easeInOut;
}

} // namespace

AnimatedValue::AnimatedValue(double value)
{
    jump(value);
}

void AnimatedValue::set(double target, double now)
{
    set(target, Motion::currentAnimation(), now);
}

void AnimatedValue::set(double target, const Motion::Animation &animation, double now)
{
    if (target == this->target())
        return; // no change: whatever motion there is goes on
    // The waiting change has already begun by now, so it is the course to continue from. Without
    // this step the new motion would start from the one it replaced.
    if (m_next && now >= m_next->start)
        m_current = *m_next;
    m_next.reset(); // a newer change replaces one still waiting
    const double delay = std::isfinite(animation.delay) ? std::max(animation.delay, 0.0) : 0.0;
    const double begin = now + delay;
    // The origin is taken at begin, not at now: with now = 10 and a delay of 0.2 the current
    // course runs on to 10.2, and the new one joins it there without a jump.
    Segment segment = make(animation.timing, begin, m_current.at(begin), target);
    if (segment.timing.isNone() || delay == 0)
        m_current = std::move(segment);
    else
        m_next = std::move(segment);
}

void AnimatedValue::jump(double value)
{
    m_current = Segment{};
    m_current.to = value;
    m_next.reset();
}

double AnimatedValue::target() const
{
    return m_next ? m_next->to : m_current.to;
}

AnimatedValue::State AnimatedValue::state(double now) const
{
    return segmentAt(now).at(now);
}

double AnimatedValue::restTime() const
{
    return m_next ? m_next->end() : m_current.end();
}

const AnimatedValue::Segment &AnimatedValue::segmentAt(double now) const
{
    return m_next && now >= m_next->start ? *m_next : m_current;
}

AnimatedValue::Segment AnimatedValue::make(const AnimationSpec &timing, double start, State origin,
                                           double target)
{
    Segment segment;
    segment.start = start;
    segment.to = target;
    segment.from = origin.value;
    // A zero, negative or non-finite duration would spoil the division in Segment::at, so such a
    // curve is left without timing and sits on its target.
    const bool curve = isCurve(timing.kind) && std::isfinite(timing.duration) && timing.duration > 0;
    if (curve) {
        segment.timing = timing;
    } else if (timing.kind == AnimationSpec::Kind::spring) {
        SpringMotion spring(timing.response, timing.dampingFraction, origin, target);
        // A spring with nothing to settle is dropped too, and the value simply rests.
        if (spring.settleTime() > 0) {
            segment.timing = timing;
            segment.spring = spring;
        }
    }
    return segment;
}

AnimatedValue::State AnimatedValue::Segment::at(double t) const
{
    // From the end on the target itself: t − start can fall short of the duration or the settle time
    // at t = end(), for curves and springs alike.
    if (t >= end())
        return {to, 0};
    if (spring)
        return spring->at(t - start);
    if (timing.isNone())
        return {to, 0};
    const double progress = (t - start) / timing.duration;
    // Written as a negation so that NaN also lands here, on the starting value.
    if (!(progress > 0))
        return {from, 0};
    const double span = to - from;
    // The slope is per unit of progress, so dividing by the duration gives a velocity per second:
    // a span of 100 over 0.5 s at slope 1 moves at 200 per second.
    return {from + span * Ease::value(timing.kind, progress),
            span * Ease::slope(timing.kind, progress) / timing.duration};
}

double AnimatedValue::Segment::end() const
{
    if (spring)
        return start + spring->settleTime();
    // An end in the infinite past makes at return the target for each time and keeps isMoving
    // false.
    if (timing.isNone())
        return -std::numeric_limits<double>::infinity();
    return start + timing.duration;
}
