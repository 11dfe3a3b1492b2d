#include "dsp/blocks/SimpleDelay.h"

#include "dsp/vector/Vec.h"

#include <algorithm>

namespace Korvel::DSP
{
void SimpleDelay::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    while (channelStates.size() < channels)
        channelStates.push_back(std::make_unique<ChannelData>(capacity));
    clear();
}

namespace
{
// Only what was written since the last clear can be other than zero.
void clearHistory(SimpleDelay::ChannelData& state)
{
    Vec::clear(state.buffer.data, state.written);
    state.written = 0;
}
} // namespace

void SimpleDelay::clearBlock()
{
    for (auto& state : channelStates)
        clearHistory(*state);
}

void SimpleDelay::clearBlock(unsigned long channel)
{
    clearHistory(*channelStates.at(channel));
}

void SimpleDelay::processBlock(SimpleDelayData& data, unsigned long n, Range<unsigned long> channels)
{
    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        ChannelData& state = *channelStates.at(c);
        float* history = state.buffer.data;
        // The owner keeps the delay within the capacity; should it not, the delay is shortened rather
        // than writing past the end of the history.
        if (n > state.capacity) continue;
        const unsigned long d =
            std::min({data.delaySamples, state.capacity - n, state.capacity - state.lastCount});
        Vec::copy(history + state.lastCount, history, d); // may overlap
        Vec::copy(x, history + d, n);
        Vec::copy(history, x, n);
        state.lastCount = n;
        state.written = std::max(state.written, d + n);
    }
}
} // namespace Korvel::DSP
