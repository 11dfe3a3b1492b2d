#pragma once

#include "dsp/blocks/GainData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <cstdint>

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
    // Audio thread: whether processBlock would leave the bus as it is (a constant gain whose factor is 1).
    bool leavesUnchanged(const GainData& data);

private:
    // The factor of a constant gain in decibels, worked out again only for another gain.
    float constantFactor(float decibels);
    float factor = 1.0f;
    std::uint32_t factorDecibels = 0;
    bool factorKnown = false;
};
} // namespace Korvel::DSP
