/*
 * Reads the system time as UTC, free of daylight-saving jumps.
 */
#include "Platform/Clock.h"

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}
