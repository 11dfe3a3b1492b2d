#pragma once

#include "ui/controls/AnimationClock.h"

namespace Korvel::Test
{
// A clock that moves only when the test says so.
class SteppedClock : public UI::AnimationClock
{
public:
    double getMilliseconds() const override { return now; }
    void advanceTo(double milliseconds) { now = milliseconds; }

    double now = 0.0;
};
} // namespace Korvel::Test
