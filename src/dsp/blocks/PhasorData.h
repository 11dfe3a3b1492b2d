#pragma once

#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/BlockParameter.h"

namespace Korvel::DSP
{
// The bus receives the phases, in cycles.
class PhasorData : public BlockDataWithInOut
{
public:
    BlockParameter<Requirement::Optional> frequency;  // Hz
    BlockParameter<Requirement::Optional> phaseShift; // cycles
    BlockParameter<Requirement::Optional> timeOffset; // cycles
    BlockParameter<Requirement::Optional> curve;      // -1 .. 1, shapes the phase
    BlockParameter<Requirement::Optional> reset;      // trigger input, read only with a reset finder
    // A frequency given as one value ramps as a buffer holding that value would: summed sample by sample
    // rather than stepped by a constant increment (the two round differently).
    bool heldFrequencySummed = false;
};
} // namespace Korvel::DSP
