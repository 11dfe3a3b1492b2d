#pragma once

#include "dsp/blocks/SimpleDelayData.h"
#include "dsp/framework/Buffer.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <memory>
#include <vector>

namespace Korvel::DSP
{
// Delays every channel in place by the whole number of samples given with each call: no
// interpolation, no feedback, no smoothing (a change of delay jumps). The look-ahead of the dynamics.
class SimpleDelay : public ProcessBlockTemplate<SimpleDelayData>
{
public:
    struct ChannelData
    {
        explicit ChannelData(unsigned long samples) : capacity(samples), buffer(samples) {}

        unsigned long capacity;
        Buffer<float> buffer;
        unsigned long lastCount = 0; // samples of the previous call
        unsigned long written = 0;   // samples from the start written since the last clear
    };

    explicit SimpleDelay(unsigned long capacitySamples) : capacity(capacitySamples) {}

    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    // Message thread: adds a history per new channel (never removes one), then clears them all.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    void clearBlock() override;
    // Throws std::out_of_range for a channel that has no history (a programming error).
    void clearBlock(unsigned long channel) override;
    // Audio thread.
    void processBlock(SimpleDelayData& data, unsigned long n, Range<unsigned long> channels) override;

    unsigned long getCapacity() const { return capacity; }

private:
    unsigned long capacity;
    std::vector<std::unique_ptr<ChannelData>> channelStates;
};
} // namespace Korvel::DSP
