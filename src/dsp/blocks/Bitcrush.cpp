/*
 * Crushes each channel's buffer in place: a counter decides when a fresh input sample is held, and
 * the held value is truncated to a grid of steps. Constant settings run the hold first and
 * quantise in vector passes; a setting given per sample takes the scalar loop. Both paths carry on
 * the same per-channel state from block to block.
 */
#include "dsp/blocks/Bitcrush.h"

#include "dsp/vector/Vec.h"

#include <algorithm>
#include <cmath>

namespace Korvel::DSP
{
void Bitcrush::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    states.resize(channels);
}

void Bitcrush::clearBlock()
{
    std::fill(states.begin(), states.end(), ChannelState{});
}

void Bitcrush::clearBlock(unsigned long channel)
{
    states.at(channel) = {};
}

void Bitcrush::processBlock(BitcrushData& data, unsigned long n, Range<unsigned long> channels)
{
    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        ChannelState& state = states.at(c);
        const float* depths = data.bitDepth.channelData(c);
        const float* factors = data.downsample.channelData(c);
        if (depths == nullptr && factors == nullptr)
        {
            // Settings that hold: the steps once, the hold from sample to sample, then the quantising in passes
            // rounded as the loop below rounds (x * steps, truncated, / steps).
            const float b = data.bitDepth.value;
            const float f = data.downsample.value;
            // Passing the block leaves counter and held sample as they are, so later crushing
            // resumes from them.
            if (b == 16.0f && f == 1.0f) continue;
            // Depth 8 gives 2^7 = 128 steps: 0.3 scales to 38.4, truncates to 38 and comes out as
            // 0.296875.
            const float steps = static_cast<float>(std::exp2(std::fmin(std::fmax(double(b) - 1.0, 0.0), 15.0)));
            for (unsigned long i = 0; i < n; ++i)
            {
                // From a cleared state with f = 2, three samples come out as 0 and the fourth
                // input is taken.
                if (static_cast<float>(state.sampleCounter) > f)
                {
                    state.sampleCounter = 0;
                    state.heldSample = x[i];
                }
                else
                {
                    ++state.sampleCounter;
                }
                x[i] = state.heldSample;
            }
            Vec::scale(x, steps, x, n);
            Vec::truncate(x, x, n);
            Vec::divideByScalar(x, steps, x, n);
            continue;
        }
        // A per-sample loop: the hold state moves from sample to sample.
        for (unsigned long i = 0; i < n; ++i)
        {
            const float b = depths != nullptr ? depths[i] : data.bitDepth.value;
            const float f = factors != nullptr ? factors[i] : data.downsample.value;
            // Tested per sample, as either setting may move within the block; a passed sample does
            // not advance the counter.
            if (b == 16.0f && f == 1.0f) continue;
            const float steps =
                static_cast<float>(std::exp2(std::fmin(std::fmax(double(b) - 1.0, 0.0), 15.0)));
            if (static_cast<float>(state.sampleCounter) > f)
            {
                state.sampleCounter = 0;
                state.heldSample = x[i];
            }
            else
            {
                ++state.sampleCounter;
            }
            x[i] = std::trunc(state.heldSample * steps) / steps;
        }
    }
}
} // namespace Korvel::DSP
