#pragma once

#include "dsp/blocks/DryWetData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <bit>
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
    // Audio thread. Whether this block's mix is wet + dry, to the bit (a constant mix whose weights, known
    // from an earlier block, are both 1): an owner may then add the two itself.
    bool sumsAsTheyAre(const DryWetData& data) const
    {
        return data.mix.isConstant() && weightsKnown && weightsAtUnity &&
               std::bit_cast<std::uint32_t>(data.mix.value) == weightsMix;
    }

    // Set by the owner right after construction, never while processing.
    bool fullLevelAtCentre = true;
    bool applyExponent = true;
    float exponent = 1.5f;

private:
    // Audio thread: the weights of a constant mix, worked out again only for another mix (no pow per
    // block while the mix is settled).
    void constantWeights(float mix)
    {
        if (!weightsKnown || std::bit_cast<std::uint32_t>(mix) != weightsMix) workOutWeights(mix);
    }
    void workOutWeights(float mix);
    // Every call but a stereo pair at a known centre, out of line: the usual call saves no registers for it.
    [[gnu::noinline]] void mixAny(DryWetData& data, unsigned long n, Range<unsigned long> channels);
    // The paths other than both weights at unity, out of line: the usual call saves no registers for them.
    [[gnu::noinline]] void mixConstant(DryWetData& data, unsigned long n, Range<unsigned long> channels);
    [[gnu::noinline]] void mixFollowing(DryWetData& data, unsigned long n, Range<unsigned long> channels);
    float wetWeightValue = 0.0f;
    float dryWeightValue = 0.0f;
    std::uint32_t weightsMix = 0;
    bool weightsKnown = false;
    bool weightsAtUnity = false;
};
} // namespace Korvel::DSP
