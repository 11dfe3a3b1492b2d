/*
 * Turns decibels into linear factors and multiplies each present channel by them in place. A
 * constant gain uses one cached factor; a varying one is converted into a curve in a work buffer.
 * leavesUnchanged fills the same cache, so processBlock repeats no exponential for that gain.
 */
#include "dsp/blocks/Gain.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <bit>
#include <cmath>

namespace Korvel::DSP
{
float Gain::constantFactor(float decibels)
{
    // Bits are compared, so a repeated NaN hits the cache, while -0 after +0 is computed again.
    if (factorKnown && std::bit_cast<std::uint32_t>(decibels) == factorDecibels) return factor;
    // The buffer path's arithmetic, so that a settled gain plays what its ramp buffer played.
    factor = std::exp(decibels * BlockValues::kDecibelsToExponent);
    factorDecibels = std::bit_cast<std::uint32_t>(decibels);
    factorKnown = true;
    return factor;
}

bool Gain::leavesUnchanged(const GainData& data)
{
    return data.gain.isConstant() && constantFactor(data.gain.value) == 1.0f;
}

void Gain::processBlock(GainData& data, unsigned long n, Range<unsigned long> channels)
{
    if (data.gain.isConstant())
    {
        const float f = constantFactor(data.gain.value);
        if (f == 1.0f) return; // x * 1 is x, to the bit
        for (unsigned long c : channels)
            if (float* x = data.bus.channelData(c)) Vec::scale(x, f, x, n);
        return;
    }

    WorkBuf<float> curve(this);
    bool curveReady = false;
    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        // Without per-channel buffers, the first present channel's curve serves the rest; with
        // them, each channel overwrites it.
        if (!curveReady || data.gain.channelBuffers != nullptr)
        {
            Vec::scale(data.gain.channelData(c), BlockValues::kDecibelsToExponent, curve.data(), n);
            Vec::exp(curve.data(), curve.data(), n);
            curveReady = true;
        }
        Vec::multiply(x, curve.data(), x, n);
    }
}
} // namespace Korvel::DSP
