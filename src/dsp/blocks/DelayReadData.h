#pragma once

#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/BlockParameter.h"

namespace Korvel::DSP
{
class DelayWrite;

// The head writes its output into the bus.
class DelayReadData : public BlockDataWithInOut
{
public:
    BlockParameter<Requirement::Mandatory> delayTime; // milliseconds
    // Milliseconds. Outside the crossfade mode, the smoothing time of the delay (50 ms when unset);
    // in the crossfade mode, the crossfade duration, read whether set or not.
    BlockParameter<Requirement::Optional> smoothingTime;
    DelayWrite* source = nullptr;
};
} // namespace Korvel::DSP
