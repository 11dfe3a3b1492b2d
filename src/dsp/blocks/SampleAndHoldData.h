#pragma once

#include "dsp/framework/BlockBus.h"
#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
class SampleAndHoldData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &output; }

    BlockBus input;  // the signal sampled (its first channel of the range)
    BlockBus output; // written
    BlockParameter<Requirement::Optional> trigger;
};
} // namespace Korvel::DSP
