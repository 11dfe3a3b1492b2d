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

void SimpleDelay::clearBlock()
{
    for (auto& state : channelStates)
        Vec::clear(state->buffer.data, state->buffer.size);
}

void SimpleDelay::clearBlock(unsigned long channel)
{
    auto& state = *channelStates.at(channel);
    Vec::clear(state.buffer.data, state.buffer.size);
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
    }
}
} // namespace Korvel::DSP
