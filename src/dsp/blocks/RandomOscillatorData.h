#pragma once

#include "dsp/framework/BlockBus.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
class RandomOscillatorData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &bus; }

    BlockBus bus; // phases in, random levels out
};
} // namespace Korvel::DSP
