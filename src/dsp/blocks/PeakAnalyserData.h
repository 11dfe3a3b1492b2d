#pragma once

#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// `input` is measured; `output` receives |input| per channel (channelBuffers) or the per-sample maximum
// over the channels (a single buffer).
class PeakAnalyserData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &input; }

    BlockBus input;
    BlockBus output;
};
} // namespace Korvel::DSP
