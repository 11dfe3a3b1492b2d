#pragma once

#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockContainer.h"

namespace Korvel::DSP
{
// An Optional parameter takes part only when set; freeTime and syncTime are read as they stand,
// the one that the delay's sync setting selects.
class DelayData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &output; }

    BlockBus input;
    BlockBus output;
    BlockParameter<Requirement::Optional> freeTime;   // ms, without sync
    BlockParameter<Requirement::Optional> syncTime;   // whole notes, with sync
    BlockParameter<Requirement::Optional> timeOffset; // time x (1 + offset)
    BlockParameter<Requirement::Mandatory> feedback;
    BlockParameter<Requirement::Optional> pingPongStereo; // weight of a channel's own line
    BlockParameter<Requirement::Optional> inertia;        // ms, the heads' smoothing time
    BlockParameter<Requirement::Optional> freeze;         // 0 .. 1
    BlockParameter<Requirement::Optional> kill;           // 0 .. 1
    BlockParameter<Requirement::Optional> mix;            // dry/wet of input and delayed signal
    // Run on the signal about to be written into the loop, a chunk of every channel per call (each
    // channel in its own buffer); may be null.
    ProcessBlockContainer<BlockDataWithInOut>* feedbackProcess = nullptr;
    // The caller's word that no output channel overlaps another or any input channel: without a mix the
    // heads then read straight into the output instead of into a copy of their own.
    bool outputApart = false;
    // The caller's word, given anew with every call, that every parameter above reads as in its last call to
    // this delay (the same constants, the same buffers): what the delay worked out from them then still holds.
    bool valuesAsLastCall = false;
};
} // namespace Korvel::DSP
