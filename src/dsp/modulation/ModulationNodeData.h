#pragma once

#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// The modulator's output of the block: a constant, one shared buffer or one buffer per channel.
class ModulationNodeData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return nullptr; }

    BlockParameter<Requirement::Mandatory> input;
};
} // namespace Korvel::DSP
