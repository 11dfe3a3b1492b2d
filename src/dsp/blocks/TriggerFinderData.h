#pragma once

#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockData.h"

#include <vector>

namespace Korvel::DSP
{
class TriggerFinderData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return nullptr; }

    BlockParameter<Requirement::Optional> input;
    // Receives the trigger positions, one vector per channel. The owner sizes it to the channel count
    // and reserves each vector so that handing the positions over does not allocate.
    std::vector<std::vector<unsigned long>>* triggers = nullptr;
};
} // namespace Korvel::DSP
