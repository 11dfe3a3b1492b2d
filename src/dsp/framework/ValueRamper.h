#pragma once

#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/framework/ValueRamperData.h"

#include <atomic>
#include <cstdint>

namespace Korvel::DSP
{
// A linear ramp to a target that any thread hands over without a lock. Each ramp starts from the last
// sample written and lasts `rampLength` samples; a constant is written only when something changed.
class ValueRamper : public ProcessBlockTemplate<ValueRamperData>
{
public:
    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    // Message thread. Always one channel; recomputes the ramp length from `rampDuration`.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Audio thread. The channel range is not used.
    void processBlock(ValueRamperData& data, unsigned long n, Range<unsigned long> channels) override;

    // Any thread: the only way a target enters the ramper. Without `ramp` it is reached at once.
    void setTargetValue(float value, bool ramp);
    // Any thread: whether `value` (to the bit) is the target, none is pending and the output is there: a
    // target set so would change nothing.
    bool holds(float value) const;

    std::atomic<bool> targetPending{true};
    std::atomic<float> targetValue{0.0f};
    std::atomic<bool> shouldRamp{false};
    std::uint64_t lastBlockSize = 0;
    float rampDuration = 0.0f; // seconds; set by the owner before init
    std::atomic<std::uint64_t> rampLength{1};
    std::uint64_t remaining = 0;
    bool isFilled = false;
    // Whether the last block written holds one value throughout (no ramp ran in it).
    bool blockIsConstant = false;
    float increment = 1.0f;
    float currentValue = 0.0f;
    // Written by setTargetValue for a jump, and by the audio thread after every block.
    std::atomic<float> lastOutput{0.0f};
};
} // namespace Korvel::DSP
