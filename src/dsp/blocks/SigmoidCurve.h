#pragma once

#include "dsp/blocks/SigmoidCurveData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

namespace Korvel::DSP
{
// Odd curve through 0 and +-1: y = x (c + 1) / (c (2|x| - 1) + 1). c > 0 lifts the middle of the
// range, c < 0 lowers it; c = 0 (or an unset curve) leaves the bus alone.
class SigmoidCurve : public ProcessBlockTemplate<SigmoidCurveData>
{
public:
    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread.
    void processBlock(SigmoidCurveData& data, unsigned long n, Range<unsigned long> channels) override;
};
} // namespace Korvel::DSP
