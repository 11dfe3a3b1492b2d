#pragma once

#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// The bus is shaped in place; drive runs from 0 to 1.
class PowData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &bus; }

    BlockBus bus;
    BlockParameter<Requirement::Mandatory> drive;
};
} // namespace Korvel::DSP
