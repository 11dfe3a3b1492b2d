#pragma once

#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// The level of `input` opens and closes the gate; `output` is gated in place, or receives the gain
// curve when the gate only makes an envelope. All five parameters are read whether set or not.
class GateData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &output; }

    BlockBus input;
    BlockBus output;
    BlockParameter<Requirement::Mandatory> threshold; // dB
    BlockParameter<Requirement::Mandatory> attack;    // ms for a full opening ramp, 0 to 1
    BlockParameter<Requirement::Mandatory> release;   // ms for a full closing ramp, 1 to 0
    BlockParameter<Requirement::Optional> hysteresis; // dB subtracted from the threshold for opening
    BlockParameter<Requirement::Optional> closedGain; // dB aimed at while closed
    unsigned long lookahead = 0;                      // delay of the gated audio in samples
};
} // namespace Korvel::DSP
