#pragma once

#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// A record for blocks that produce no audio bus.
class BlockDataPlaceholder : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return nullptr; }
};
} // namespace Korvel::DSP
