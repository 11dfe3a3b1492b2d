#include "dsp/blocks/Gain.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <cmath>

namespace Korvel::DSP
{
void Gain::processBlock(GainData& data, unsigned long n, Range<unsigned long> channels)
{
    if (data.gain.isConstant())
    {
        // The buffer path's arithmetic, so that a settled gain plays what its ramp buffer played.
        const float factor = std::exp(data.gain.value * BlockValues::kDecibelsToExponent);
        if (factor == 1.0f) return; // x * 1 is x, to the bit
        for (unsigned long c : channels)
            if (float* x = data.bus.channelData(c)) Vec::scale(x, factor, x, n);
        return;
    }

    WorkBuf<float> curve(this);
    bool curveReady = false;
    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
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
