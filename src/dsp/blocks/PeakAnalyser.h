#pragma once

#include "dsp/blocks/PeakAnalyserData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

namespace Korvel::DSP
{
// The rectified signal, per channel or as the maximum over the channels. Holds nothing between blocks.
class PeakAnalyser : public ProcessBlockTemplate<PeakAnalyserData>
{
public:
    WorkBufCount requiredWorkBufCount() const override { return {0, 1}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread.
    void processBlock(PeakAnalyserData& data, unsigned long n, Range<unsigned long> channels) override;
};
} // namespace Korvel::DSP
