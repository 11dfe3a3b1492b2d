#pragma once

#include "dsp/blocks/DelayLineData.h"
#include "dsp/blocks/DelayRead.h"
#include "dsp/blocks/DelayWrite.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <memory>
#include <vector>

namespace Korvel::DSP
{
// One store and one read head per channel. Reads each channel's delayed signal and, when writing is
// on, writes back the input plus the fed-back delayed signal (through preFeedbackProcess).
class DelayLine : public ProcessBlockTemplate<DelayLineData>
{
public:
    WorkBufCount requiredWorkBufCount() const override { return {2, 0}; }
    // Message thread: each head gets one channel, each store is sized for maxDelayMs. The owner fills
    // `writes` and `reads` (one per channel) before; too few is a programming error (std::out_of_range).
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Zero the stores; positions stay.
    void clearBlock() override;
    void clearBlock(unsigned long channel) override;
    // Audio thread.
    void processBlock(DelayLineData& data, unsigned long n, Range<unsigned long> channels) override;
    // Audio thread: a hook on the signal about to be fed back, before the feedback factor.
    virtual void preFeedbackProcess(float* buffer, unsigned long n, unsigned long channel);

    // Adds a store and a head (a child of this line) for one more channel. Message thread.
    void addChannel(std::int32_t interpolationMode);

    bool writeEnabled = true;
    float maxDelayMs = 5000.0f;
    bool recirculate = false;
    std::vector<std::shared_ptr<DelayWrite>> writes;
    std::vector<std::shared_ptr<DelayRead>> reads;
};
} // namespace Korvel::DSP
