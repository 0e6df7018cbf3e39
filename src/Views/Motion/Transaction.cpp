/*
 * Keeps each thread's open transactions as a linked stack: a constructor puts its animation on
 * top, and the destructor restores the one before.
 */
#include "Views/Motion/Transaction.h"

namespace Motion {

namespace {

const Animation noAnimation;
thread_local const Animation *innermost = nullptr;

} // namespace

const Animation &currentAnimation()
{
    return innermost ? *innermost : noAnimation;
}

Transaction::Transaction(const Animation &animation) : m_animation(animation), m_outer(innermost)
{
    innermost = &m_animation;
}

Transaction::~Transaction()
{
    innermost = m_outer;
}

} // namespace Motion
