#pragma once

#include "Platform/PowerProfile.h"

// A power profile the test switches by hand; each switch is announced as the desktop's would be.
class FakePowerProfile final : public PowerProfile {
public:
    bool low = false;
    bool lowPower() const override { return low; }
    void set(bool value)
    {
        low = value;
        emit changed();
    }
};
