#pragma once

#include "dsp/blocks/TanHData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

namespace Korvel::DSP
{
// Hyperbolic-tangent saturation: y = tanh(k x) / tanh(k), k = 10 drive + 0.5.
class TanH : public ProcessBlockTemplate<TanHData>
{
public:
    WorkBufCount requiredWorkBufCount() const override { return {1, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread.
    void processBlock(TanHData& data, unsigned long n, Range<unsigned long> channels) override;
};
} // namespace Korvel::DSP
