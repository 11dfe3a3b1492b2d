#pragma once

#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// output = wet * w(mix) + dry * d(mix); the three buses may share buffers.
class DryWetData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &output; }

    BlockBus dry;
    BlockBus wet;
    BlockBus output;
    BlockParameter<Requirement::Mandatory> mix; // 0 all dry, 1 all wet
};
} // namespace Korvel::DSP
