#pragma once

#include "dsp/framework/BlockBus.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// The audio input the manager hands to its modulators: the core's first input bus at the core's
// buffer offset.
class ModulationManagerData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &bus; }

    BlockBus bus;
};
} // namespace Korvel::DSP
