#pragma once

#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// `input` is followed; every channel of the range of `output` receives the same envelope in [0, 1].
class EnvelopeFollowerData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &output; }

    BlockBus input;
    BlockBus output;
    BlockParameter<Requirement::Optional> gain;        // dB on the input, only when set
    BlockParameter<Requirement::Optional> curve;       // sigmoid amount, only when set
    BlockParameter<Requirement::Optional> attack;      // ms while rising; read whether set or not
    BlockParameter<Requirement::Optional> release;     // ms while falling; read whether set or not
    BlockParameter<Requirement::Optional> outputScale; // factor before the clip, only when set
};
} // namespace Korvel::DSP
