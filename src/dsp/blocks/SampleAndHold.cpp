#include "dsp/blocks/SampleAndHold.h"

#include "dsp/vector/Vec.h"

#include <algorithm>

namespace Korvel::DSP
{
SampleAndHold::SampleAndHold() : finder(std::make_shared<TriggerFinder>(TriggerFinder::ZeroCrossings, true))
{
    addProcessBlock(finder);
}

void SampleAndHold::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    TriggerFinder::reserveTriggerLists(triggers, channels);
    held.resize(channels, 0.0f);
}

void SampleAndHold::clearBlock()
{
    Vec::clear(held.data(), held.size());
}

void SampleAndHold::clearBlock(unsigned long channel)
{
    held.at(channel) = 0.0f;
}

void SampleAndHold::processBlock(SampleAndHoldData& data, unsigned long n, Range<unsigned long> channels)
{
    if (channels.isEmpty()) return;

    TriggerFinderData found;
    found.input = data.trigger;
    found.triggers = &triggers;
    finder->processBlock(found, n, channels);

    // The values the first channel samples in this block, in trigger order: the one it sampled before
    // the block, then its input at each of its triggers. Another channel takes entry k at its k-th
    // trigger (the last entry when it has more triggers than the first channel), so channels whose
    // triggers coincide stay equal even when several triggers fall into one block.
    const unsigned long first = *channels.begin();
    const float* sampled = data.input.channelData(first);
    const auto& firstTriggers = triggers[first];
    auto sampleAt = [&](unsigned long at) { return sampled != nullptr ? sampled[at] : data.input.value; };
    auto valueAt = [&](std::size_t k)
    {
        if (k == 0 || firstTriggers.empty()) return next;
        return sampleAt(firstTriggers[std::min(k, firstTriggers.size()) - 1]);
    };

    // The first channel goes last, so `next` is the same for every channel until then.
    for (unsigned long c : Range<unsigned long>{channels.first, channels.last, !channels.reversed})
    {
        float* out = data.output.channelData(c);
        if (out == nullptr) continue;
        float& value = held.at(c);
        unsigned long from = 0;
        std::size_t k = 0;
        for (unsigned long at : triggers[c])
        {
            Vec::fill(out + from, value, at - from);
            if (c == first)
            {
                // Read before the output overwrites it: input and output may be the same buffer.
                value = next;
                next = sampleAt(at);
            }
            else
                value = valueAt(k++);
            from = at;
        }
        Vec::fill(out + from, value, n - from);
    }
}
} // namespace Korvel::DSP
