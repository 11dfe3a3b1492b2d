#pragma once

#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// The bus is scaled in place by a gain in decibels.
class GainData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &bus; }

    BlockBus bus;
    BlockParameter<Requirement::Mandatory> gain;
};
} // namespace Korvel::DSP
