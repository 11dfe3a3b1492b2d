#pragma once

namespace Korvel::DSP
{
// The running history of one biquad.
class BiquadState
{
public:
    virtual ~BiquadState() = default;
    virtual void clear() = 0;
    // Zeroes history values that are NaN, infinite, exploding or denormal-small.
    virtual void clearBadStateValue() = 0;
};
} // namespace Korvel::DSP
