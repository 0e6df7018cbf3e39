/*
 * Stores a new motion setting before signalling, and signals only real changes.
 */
#include "Platform/MotionPreference.h"

MotionPreference::~MotionPreference() = default;

void ManualMotionPreference::setReduceMotion(bool reduce)
{
    if (reduce == m_reduce)
        return;
    m_reduce = reduce;
    emit changed();
}
