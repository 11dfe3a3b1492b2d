#pragma once

#include "dsp/blocks/ExpData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

namespace Korvel::DSP
{
// Exponential saturation: y = sign(x) (1 - e^(-k|x|)) / (1 - e^(-k)), k = 14 max(drive, 0) + 0.5,
// so that +-1 maps to +-1.
class Exp : public ProcessBlockTemplate<ExpData>
{
public:
    WorkBufCount requiredWorkBufCount() const override { return {4, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread.
    void processBlock(ExpData& data, unsigned long n, Range<unsigned long> channels) override;
};
} // namespace Korvel::DSP
