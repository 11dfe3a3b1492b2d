#pragma once

#include "dsp/blocks/DustData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <cstdint>

namespace Korvel::DSP
{
// Random impulses: each sample carries one with probability density / 4, of a value spread evenly
// over (-1, 1]. The draws come from a generator of the instance's own, spread like the C library's
// rand(): that one is shared by the whole process behind a lock, which other threads hold while the
// audio thread waits.
class Dust : public ProcessBlockTemplate<DustData>
{
public:
    // What an impulse does: 0 impulses into silence, 1 impulses over the input, 2 the input scaled by
    // one plus the impulse; any other mode leaves the input alone.
    static constexpr std::uint32_t kIntoSilence = 0;
    static constexpr std::uint32_t kOverInput = 1;
    static constexpr std::uint32_t kModulateInput = 2;

    // Message thread. Every instance starts from a seed of its own.
    Dust();

    // One draw in 0 .. 2^31 - 1, every value equally likely (rand()'s range), moving `generatorState` on.
    static std::uint32_t nextRandom(std::uint64_t& generatorState);

    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread.
    void processBlock(DustData& data, unsigned long n, Range<unsigned long> channels) override;

    float randomScale = 4.656613e-10f; // 2^-31
    // The generator's state; set it to repeat a run.
    std::uint64_t state;
    bool copyFirstChannel = false;
    // Set by the owner right after construction, never while processing.
    std::uint32_t mode = kIntoSilence;
};
} // namespace Korvel::DSP
