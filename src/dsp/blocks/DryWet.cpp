#include "dsp/blocks/DryWet.h"

#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Korvel::DSP
{
void DryWet::workOutWeights(float m)
{
    float w = 0.0f, d = 0.0f;
    if (fullLevelAtCentre)
    {
        // NaN clips to 0 here as it does in the vector clip of the buffer form.
        w = std::clamp(std::isnan(m) ? 0.0f : 2.0f * m, 0.0f, 1.0f);
        d = std::clamp(std::isnan(m) ? 0.0f : 2.0f - 2.0f * m, 0.0f, 1.0f);
        if (applyExponent)
        {
            w = std::pow(w, exponent);
            d = std::pow(d, exponent);
        }
    }
    else
    {
        w = m;
        d = 1.0f - m;
    }
    wetWeightValue = w;
    dryWeightValue = d;
    weightsMix = std::bit_cast<std::uint32_t>(m);
    weightsKnown = true;
    weightsAtUnity = w == 1.0f && d == 1.0f;
}

void DryWet::processBlock(DryWetData& data, unsigned long n, Range<unsigned long> channels)
{
    // The usual call, a stereo pair at the centre (both weights 1, known from the last block), takes the
    // fewest steps: wet x 1 + dry is wet + dry, to the bit, both channels in one call.
    if (channels.size() == 2 && sumsAsTheyAre(data))
    {
        const unsigned long c0 = *channels.begin();
        const unsigned long c1 = channels.reversed ? channels.first : channels.last;
        float* out0 = data.output.channelData(c0);
        float* out1 = data.output.channelData(c1);
        const float* dry0 = data.dry.channelData(c0);
        const float* dry1 = data.dry.channelData(c1);
        const float* wet0 = data.wet.channelData(c0);
        const float* wet1 = data.wet.channelData(c1);
        if (out0 != nullptr && out1 != nullptr && dry0 != nullptr && dry1 != nullptr && wet0 != nullptr &&
            wet1 != nullptr)
        {
            Vec::addPair(wet0, dry0, out0, wet1, dry1, out1, n);
            return;
        }
    }
    mixAny(data, n, channels);
}

void DryWet::mixAny(DryWetData& data, unsigned long n, Range<unsigned long> channels)
{
    if (!data.mix.isConstant())
    {
        mixFollowing(data, n, channels);
        return;
    }
    constantWeights(data.mix.value);
    if (!weightsAtUnity)
    {
        mixConstant(data, n, channels);
        return;
    }
    // Both at unity: wet x 1 + dry is wet + dry, to the bit, with no buffer to borrow.
    for (unsigned long c : channels)
    {
        float* out = data.output.channelData(c);
        const float* dry = data.dry.channelData(c);
        const float* wet = data.wet.channelData(c);
        if (out != nullptr && dry != nullptr && wet != nullptr) Vec::add(wet, dry, out, n);
    }
}

void DryWet::mixConstant(DryWetData& data, unsigned long n, Range<unsigned long> channels)
{
    const float w = wetWeightValue, d = dryWeightValue;
    WorkBuf<float> dryPart(this);
    for (unsigned long c : channels)
    {
        float* out = data.output.channelData(c);
        const float* dry = data.dry.channelData(c);
        const float* wet = data.wet.channelData(c);
        if (out == nullptr || dry == nullptr || wet == nullptr) continue;
        // The dry part goes through a buffer first: the output may be the wet or the dry bus.
        Vec::scale(dry, d, dryPart.data(), n);
        Vec::scaleAdd(wet, w, dryPart.data(), out, n);
    }
}

void DryWet::mixFollowing(DryWetData& data, unsigned long n, Range<unsigned long> channels)
{
    WorkBuf<float> wetWeight(this), dryWeight(this), dryPart(this);
    bool weightsReady = false;
    for (unsigned long c : channels)
    {
        float* out = data.output.channelData(c);
        const float* dry = data.dry.channelData(c);
        const float* wet = data.wet.channelData(c);
        if (out == nullptr || dry == nullptr || wet == nullptr) continue;
        if (!weightsReady || data.mix.channelBuffers != nullptr)
        {
            const float* m = data.mix.channelData(c);
            if (fullLevelAtCentre)
            {
                Vec::scale(m, 2.0f, wetWeight.data(), n);
                Vec::clip(wetWeight.data(), 0.0f, 1.0f, wetWeight.data(), n);
                Vec::scaleOffset(m, -2.0f, 2.0f, dryWeight.data(), n);
                Vec::clip(dryWeight.data(), 0.0f, 1.0f, dryWeight.data(), n);
                if (applyExponent)
                {
                    Vec::powScalarExponent(wetWeight.data(), exponent, wetWeight.data(), n);
                    Vec::powScalarExponent(dryWeight.data(), exponent, dryWeight.data(), n);
                }
            }
            else
            {
                Vec::copy(m, wetWeight.data(), n);
                Vec::scaleOffset(m, -1.0f, 1.0f, dryWeight.data(), n);
            }
            weightsReady = true;
        }
        Vec::multiply(dry, dryWeight.data(), dryPart.data(), n);
        Vec::multiplyAdd(wet, wetWeight.data(), dryPart.data(), out, n);
    }
}
} // namespace Korvel::DSP
