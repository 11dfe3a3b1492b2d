#pragma once

#include "dsp/blocks/SampleAndHoldData.h"
#include "dsp/blocks/TriggerFinder.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Korvel::DSP
{
// Holds the first channel's input between upward crossings of the trigger through 0.5. At each trigger
// every channel takes the value sampled at the first channel's previous trigger, so all channels step
// together.
class SampleAndHold : public ProcessBlockTemplate<SampleAndHoldData>
{
public:
    SampleAndHold();

    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Message thread.
    void init(unsigned long channels, float rate) override;
    // Audio thread (or between blocks).
    void clearBlock() override;
    void clearBlock(unsigned long channel) override;
    // Audio thread.
    void processBlock(SampleAndHoldData& data, unsigned long n, Range<unsigned long> channels) override;

    // Any thread: which of its two random modes the owning LFO is in; processing does not read it.
    std::atomic<bool> randomVariant{false};

    float getHeld(unsigned long channel) const { return held.at(channel); }

private:
    std::shared_ptr<TriggerFinder> finder;
    std::vector<std::vector<unsigned long>> triggers;
    std::vector<float> held;
    float next = 0.0f;
};
} // namespace Korvel::DSP
