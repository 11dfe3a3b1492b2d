#pragma once

#include "dsp/blocks/BitcrushData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <cstdint>
#include <vector>

namespace Korvel::DSP
{
// Sample-and-hold plus quantisation: a factor f takes a new sample every f + 2 samples, and a depth b
// truncates to 2^min(max(b - 1, 0), 15) steps. Depth 16 with factor 1 passes the signal untouched.
class Bitcrush : public ProcessBlockTemplate<BitcrushData>
{
public:
    struct ChannelState
    {
        float heldSample = 0.0f;
        std::uint32_t sampleCounter = 0;
    };

    Bitcrush() : states(2) {}

    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    // Message thread: one hold state per channel, new ones zeroed.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    void clearBlock() override;
    // Throws std::out_of_range for a channel beyond init's count (a programming error).
    void clearBlock(unsigned long channel) override;
    // Audio thread.
    void processBlock(BitcrushData& data, unsigned long n, Range<unsigned long> channels) override;

private:
    std::vector<ChannelState> states;
};
} // namespace Korvel::DSP
