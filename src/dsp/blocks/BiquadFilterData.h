#pragma once

#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/BlockParameter.h"

namespace Korvel::DSP
{
// `bus` is filtered in place. The filter reads all three inputs without looking at `isSet`.
class BiquadFilterData : public BlockDataWithInOut
{
public:
    BlockParameter<Requirement::Optional> frequency; // Hz
    BlockParameter<Requirement::Optional> resonance; // dB: Q = 10^(resonance / 20)
    BlockParameter<Requirement::Optional> gain;      // dB
};
} // namespace Korvel::DSP
