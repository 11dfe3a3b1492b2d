#pragma once

#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/BlockParameter.h"

namespace Korvel::DSP
{
// The bus is shifted in place.
class FrequencyShifterData : public BlockDataWithInOut
{
public:
    BlockParameter<Requirement::Mandatory> frequency; // the shift in Hz; negative shifts down
};
} // namespace Korvel::DSP
