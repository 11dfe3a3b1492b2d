#pragma once

#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
class ValueRamperData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return nullptr; }

    float* output = nullptr;     // at least as long as the block
    bool* changedFlag = nullptr; // optional: set when the block's output differs from the last one
};
} // namespace Korvel::DSP
