#pragma once

#include "dsp/framework/BlockDataWithInOut.h"

namespace Korvel::DSP
{
// The bus is delayed in place by a whole number of samples.
class SimpleDelayData : public BlockDataWithInOut
{
public:
    unsigned long delaySamples = 0;
};
} // namespace Korvel::DSP
