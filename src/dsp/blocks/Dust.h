#pragma once

#include "dsp/blocks/DustData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <cstdint>

namespace Korvel::DSP
{
// Random impulses from the C library generator: each sample carries one with probability
// density / 4, of a value spread evenly over (-1, 1].
class Dust : public ProcessBlockTemplate<DustData>
{
public:
    // What an impulse does: 0 impulses into silence, 1 impulses over the input, 2 the input scaled by
    // one plus the impulse; any other mode leaves the input alone.
    static constexpr std::uint32_t kIntoSilence = 0;
    static constexpr std::uint32_t kOverInput = 1;
    static constexpr std::uint32_t kModulateInput = 2;

    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread.
    void processBlock(DustData& data, unsigned long n, Range<unsigned long> channels) override;

    float randomScale = 4.656613e-10f; // 2^-31
    bool copyFirstChannel = false;
    // Set by the owner right after construction, never while processing.
    std::uint32_t mode = kIntoSilence;
};
} // namespace Korvel::DSP
