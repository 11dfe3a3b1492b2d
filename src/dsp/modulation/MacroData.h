#pragma once

#include "dsp/framework/BlockBus.h"
#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
class MacroData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &output; }

    BlockBus output;
    BlockParameter<Requirement::Mandatory> value; // copied to every channel of the range
};
} // namespace Korvel::DSP
