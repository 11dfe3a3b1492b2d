#pragma once

#include "dsp/blocks/PanData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

namespace Korvel::DSP
{
// Linear balance: channels left of the centre take clamp(1 - p, 0, 1), those right of it
// clamp(1 + p, 0, 1); a centre channel is never changed. An unset pan does nothing.
class Pan : public ProcessBlockTemplate<PanData>
{
public:
    WorkBufCount requiredWorkBufCount() const override { return {1, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread.
    void processBlock(PanData& data, unsigned long n, Range<unsigned long> channels) override;
};
} // namespace Korvel::DSP
