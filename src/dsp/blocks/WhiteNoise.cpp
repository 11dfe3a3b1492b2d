/*
 * Fills the output channels with uniform noise, or repeats the first available one in the others
 * when copyFirstChannel is set. Pseudo-random integers are centred on 0, then scaled and clipped
 * to stay below 1.
 */
#include "dsp/blocks/WhiteNoise.h"

#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <cmath>

namespace Korvel::DSP
{
void WhiteNoise::processBlock(WhiteNoiseData& data, unsigned long n, Range<unsigned long> channels)
{
    constexpr float kHalfRange = 1073741824.0f; // 2^30
    // Near 2^30 floats are 64 apart, so the top few states would round up to exactly +1.
    const float belowOne = std::nextafter(1.0f, 0.0f);
    WorkBuf<float> raw(this);
    const float* first = nullptr;
    for (unsigned long c : channels)
    {
        float* out = data.output.channelData(c);
        if (out == nullptr) continue;
        if (copyFirstChannel && first != nullptr)
        {
            Vec::copy(first, out, n);
            continue;
        }
        if (first == nullptr) first = out;
        // Unsigned, because signed overflow is undefined.
        auto s = static_cast<std::uint32_t>(state);
        for (unsigned long i = 0; i < n; ++i)
        {
            // The low 31 bits less 2^30 span -2^30 to 2^30 - 1: after scaling, 0 becomes -1 and
            // 2^30 becomes 0.
            raw.data()[i] = static_cast<float>(static_cast<std::int32_t>(s & 0x7fffffffu) - (1 << 30));
            s = s * 435898247u + 382842987u; // wraps, as 32-bit arithmetic does
        }
        state = static_cast<std::int32_t>(s);
        Vec::scale(raw.data(), 1.0f / kHalfRange, out, n);
        Vec::clip(out, -1.0f, belowOne, out, n);
    }
}
} // namespace Korvel::DSP
