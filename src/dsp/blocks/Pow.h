#pragma once

#include "dsp/blocks/PowData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

namespace Korvel::DSP
{
// Power shaper: y = sign(x) |x|^(1 - 0.95 drive). Drive 0 is the identity.
class Pow : public ProcessBlockTemplate<PowData>
{
public:
    WorkBufCount requiredWorkBufCount() const override { return {3, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread.
    void processBlock(PowData& data, unsigned long n, Range<unsigned long> channels) override;
};
} // namespace Korvel::DSP
