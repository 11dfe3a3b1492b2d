/*
 * Shapes the bus in place, channel by channel: the signal is split into its positive part and the
 * magnitude of its negative part, both are raised to an exponent derived from the drive, and their
 * difference is written back.
 */
#include "dsp/blocks/Pow.h"

#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <limits>

namespace Korvel::DSP
{
void Pow::processBlock(PowData& data, unsigned long n, Range<unsigned long> channels)
{
    constexpr float kLargest = std::numeric_limits<float>::max();
    constexpr float kLowest = std::numeric_limits<float>::lowest();
    WorkBuf<float> exponent(this), positive(this), negative(this);
    const bool constant = data.drive.isConstant();
    // Over the drive range 0 to 1 the exponent falls from 1 to 0.05; drive 0.5 gives 0.525, which
    // lifts 0.25 to about 0.48. It stays above 0, so samples clipped to 0 stay 0 instead of
    // becoming pow(0, 0) = 1.
    const float e = 1.0f - 0.95f * data.drive.value;
    bool exponentReady = false;

    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        // Each half is raised on its own and the negative one mirrored, so the curve stays odd.
        Vec::clip(x, 0.0f, kLargest, positive.data(), n);
        Vec::clip(x, kLowest, 0.0f, negative.data(), n);
        Vec::scale(negative.data(), -1.0f, negative.data(), n);
        if (constant)
        {
            Vec::powScalarExponent(positive.data(), e, positive.data(), n);
            Vec::powScalarExponent(negative.data(), e, negative.data(), n);
        }
        else
        {
            // An exponent made from one shared drive buffer serves all channels; per-channel drive
            // buffers need a new one each time.
            if (!exponentReady || data.drive.channelBuffers != nullptr)
            {
                Vec::scaleOffset(data.drive.channelData(c), -0.95f, 1.0f, exponent.data(), n);
                exponentReady = true;
            }
            Vec::pow(positive.data(), exponent.data(), positive.data(), n);
            Vec::pow(negative.data(), exponent.data(), negative.data(), n);
        }
        Vec::subtract(positive.data(), negative.data(), x, n);
    }
}
} // namespace Korvel::DSP
