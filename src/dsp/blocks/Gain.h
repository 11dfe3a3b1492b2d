#pragma once

#include "dsp/blocks/GainData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

namespace Korvel::DSP
{
// Multiplies the bus by a gain given in decibels; the lowest float is silence.
class Gain : public ProcessBlockTemplate<GainData>
{
public:
    WorkBufCount requiredWorkBufCount() const override { return {1, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread.
    void processBlock(GainData& data, unsigned long n, Range<unsigned long> channels) override;
};
} // namespace Korvel::DSP
