#pragma once

#include "dsp/framework/BlockBus.h"
#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// `output` holds the destination's values of the block and is modulated in place by `input`, the
// modulator's signal in 0 .. 1.
class ModulationData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &output; }

    BlockBus input;
    BlockBus output;
    BlockParameter<Requirement::Optional> amount; // factor on the depth, only when set
    BlockParameter<Requirement::Optional> curve;  // sigmoid amount on the depth, only when set
};
} // namespace Korvel::DSP
