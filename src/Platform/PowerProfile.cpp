/*
 * Gives the power-saving interface its virtual destructor, defined out of line.
 */
#include "Platform/PowerProfile.h"

PowerProfile::~PowerProfile() = default;
