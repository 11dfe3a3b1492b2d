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
    // Channels found with the first one's inputs and phase are left unwritten (channelsWereShared() then says
    // so), for a caller that copies what it makes of the first channel's phases instead of reading theirs.
    bool sharedChannelsLeftUnwritten = false;
};
} // namespace Korvel::DSP
