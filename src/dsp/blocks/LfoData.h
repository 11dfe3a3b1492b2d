#pragma once

#include "dsp/framework/BlockBus.h"
#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// Every input is used only when its `isSet` is true, except the two rates, of which the LFO's sync
// mode picks one.
class LfoData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &bus; }

    BlockBus bus;                                     // the output, per channel
    BlockParameter<Requirement::Optional> freeRate;   // Hz
    BlockParameter<Requirement::Optional> syncRate;   // note length as a fraction of a whole note
    BlockParameter<Requirement::Optional> phase;      // stereo spread, cycles
    BlockParameter<Requirement::Optional> timeOffset; // cycles
    BlockParameter<Requirement::Optional> depth;      // factor
    BlockParameter<Requirement::Optional> offset;     // added
    BlockParameter<Requirement::Optional> curve;      // -1 .. 1, applied to the phase
    BlockParameter<Requirement::Optional> smooth;     // ms
    BlockParameter<Requirement::Optional> reset;      // trigger input of the phasor
    // A free rate given as one value ramps as a buffer holding it would (PhasorData::heldFrequencySummed).
    bool freeRateSummed = false;
};
} // namespace Korvel::DSP
