#pragma once

#include "dsp/framework/BlockBus.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// `input` is the effect's audio input, the same for every modulator; `output` is lent by the
// manager for one block: one shared `buffer`, or `channelBuffers`.
class ModulatorData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &output; }

    BlockBus input;
    BlockBus output;
};
} // namespace Korvel::DSP
