#pragma once

#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// The output bus is overwritten with noise.
class WhiteNoiseData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &output; }

    BlockBus output;
};
} // namespace Korvel::DSP
