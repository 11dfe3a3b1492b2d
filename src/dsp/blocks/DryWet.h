#pragma once

#include "dsp/blocks/DryWetData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <cstdint>

namespace Korvel::DSP
{
// Mixes a dry and a wet bus. With `fullLevelAtCentre` both pass at unity at mix 0.5 and each fades
// out towards its end (optionally shaped by `exponent`); otherwise the weights are mix and 1 - mix.
class DryWet : public ProcessBlockTemplate<DryWetData>
{
public:
    WorkBufCount requiredWorkBufCount() const override { return {3, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread.
    void processBlock(DryWetData& data, unsigned long n, Range<unsigned long> channels) override;

    // Set by the owner right after construction, never while processing.
    bool fullLevelAtCentre = true;
    bool applyExponent = true;
    float exponent = 1.5f;

private:
    // The weights of a constant mix, and the mix they belong to (audio thread).
    void constantWeights(float mix);
    float wetWeightValue = 0.0f;
    float dryWeightValue = 0.0f;
    std::uint32_t weightsMix = 0;
    bool weightsKnown = false;
};
} // namespace Korvel::DSP
