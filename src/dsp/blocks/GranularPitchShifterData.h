#pragma once

#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/BlockParameter.h"

namespace Korvel::DSP
{
// The bus is shifted in place.
class GranularPitchShifterData : public BlockDataWithInOut
{
public:
    BlockParameter<Requirement::Mandatory> grainSize; // ms
    BlockParameter<Requirement::Mandatory> pitch;     // semitones
};
} // namespace Korvel::DSP
