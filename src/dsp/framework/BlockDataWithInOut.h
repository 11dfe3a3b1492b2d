#pragma once

#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// A record whose one bus is both input and output: the block processes it in place.
class BlockDataWithInOut : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &bus; }

    BlockBus bus;
};
} // namespace Korvel::DSP
