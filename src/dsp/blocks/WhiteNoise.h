#pragma once

#include "dsp/blocks/WhiteNoiseData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <cstdint>

namespace Korvel::DSP
{
// Uniform noise in [-1, 1) from a linear congruential generator of its own. Every instance starts
// from the same seed, so instances built together produce the same sequence.
class WhiteNoise : public ProcessBlockTemplate<WhiteNoiseData>
{
public:
    static constexpr std::int32_t kSeed = 404933;

    WorkBufCount requiredWorkBufCount() const override { return {1, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread. The generator runs on from channel to channel and call to call.
    void processBlock(WhiteNoiseData& data, unsigned long n, Range<unsigned long> channels) override;

    std::int32_t state = kSeed;
    bool copyFirstChannel = false;
};
} // namespace Korvel::DSP
