#include "dsp/modulation/MidiValueRamper.h"

#include "dsp/vector/Vec.h"

#include <algorithm>

namespace Korvel::DSP
{
void MidiValueRamper::setRampDuration(ValueRamper& ramper, float seconds)
{
    ramper.rampDuration = seconds;
    const float samples = ramper.getSampleRate() * seconds;
    ramper.rampLength.exchange(static_cast<std::uint64_t>(std::max(1.0, static_cast<double>(samples))));
}

void MidiValueRamper::rampTargets(ValueRamper& ramper, std::vector<Target>& targets, float* out,
                                  unsigned long n, WritePosition& lastWrite)
{
    // Walks the queue directly instead of building an event-block vector: same splits, no allocation.
    // An offset before the previous one joins the running run, one past the block takes effect at
    // the start of the next block; nothing is written outside [0, n).
    std::uint64_t start = 0;
    std::size_t i = 0;
    const std::size_t count = targets.size();
    for (;;)
    {
        while (i < count && std::clamp<std::uint64_t>(targets[i].second, start, n) == start)
            ramper.setTargetValue(targets[i++].first, true);
        const std::uint64_t end = i < count ? std::clamp<std::uint64_t>(targets[i].second, start, n) : n;
        if (end > start)
        {
            const unsigned long length = static_cast<unsigned long>(end - start);
            bool written = false;
            ValueRamperData data;
            data.output = out + start;
            data.changedFlag = &written;
            ramper.processBlock(data, length, {0, 0});
            // The ramper skips rewriting a constant it wrote at the same length, which is only in
            // place when it was written at the same position.
            if (!written && (!lastWrite.valid || lastWrite.start != start))
                Vec::fill(out + start, ramper.currentValue, length);
            lastWrite = {start, true};
        }
        if (i >= count) break;
        start = end;
    }
    targets.clear();
}
} // namespace Korvel::DSP
