/*
 * Collects, per channel and block, the sample positions where triggers occur. processBlock empties
 * the lists, passes each channel to the finder the mode selects, then copies the lists to the
 * caller's vectors if there are any. Between blocks only the last sample of a channel carries
 * over, and just in crossing mode. init must run first, since it sizes the per-channel lists.
 */
#include "dsp/blocks/TriggerFinder.h"

#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <cmath>

namespace Korvel::DSP
{
TriggerFinder::TriggerFinder(int triggerMode, bool centred) : centre(centred), mode(triggerMode) {}

void TriggerFinder::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    reserveTriggerLists(positions, channels);
    lastSample.resize(channels, 0.0f);
}

void TriggerFinder::reserveTriggerLists(std::vector<std::vector<unsigned long>>& triggers,
                                        unsigned long channels)
{
    triggers.resize(channels);
    for (auto& list : triggers)
        list.reserve(kPoolBufferSize);
}

void TriggerFinder::processBlock(TriggerFinderData& data, unsigned long n, Range<unsigned long> channels)
{
    // Cleared even without input, so an unset input or an empty block reports no triggers.
    for (unsigned long c : channels)
        positions.at(c).clear();

    if (data.input.isSet && n > 0)
    {
        WorkBuf<float> centred(this);
        for (unsigned long c : channels)
        {
            const float* x = data.input.channelData(c);
            if (x == nullptr)
            {
                // A constant: the same value at every sample.
                Vec::fill(centred.data(), data.input.value, n);
                x = centred.data();
            }
            if (mode == Impulses)
                findImpulses(x, n, positions[c]);
            else if (mode == ZeroCrossings)
            {
                if (centre)
                {
                    // Moves the 0.5 level to 0; the last sample is kept on this shifted scale too.
                    Vec::offset(x, -0.5f, centred.data(), n);
                    x = centred.data();
                }
                findCrossings(x, n, lastSample.at(c), positions[c]);
            }
        }
    }

    if (data.triggers != nullptr)
        for (unsigned long c : channels)
        {
            const auto& found = positions[c];
            data.triggers->at(c).assign(found.begin(), found.end());
        }
}

void TriggerFinder::findImpulses(const float* x, unsigned long n, std::vector<unsigned long>& found) const
{
    // Each impulse is the first maximum of what follows the previous one, as long as it is positive.
    unsigned long i = 0;
    // The samples 0.2, 1, 0.5, 0 give positions 1 and 2: the search restarts right after each
    // maximum, so a falling slope yields further triggers.
    while (i < n)
    {
        float peak = 0.0f;
        Vec::Size at = 0;
        Vec::maxValueAndIndex(x + i, n - i, peak, at);
        if (!(peak > 0.0f)) break;
        found.push_back(i + at);
        i += at + 1;
    }
}

// Needs n of at least 1, which processBlock checks.
void TriggerFinder::findCrossings(const float* x, unsigned long n, float& last,
                                  std::vector<unsigned long>& found) const
{
    // A crossing that falls between two blocks shows only through the previous block's last sample.
    if (std::signbit(last) && !std::signbit(x[0])) found.push_back(0);
    unsigned long start = 0;
    while (start + 1 < n)
    {
        Vec::Size at = 0, count = 0;
        Vec::zeroCrossings(x + start, n - start, 1, at, count);
        if (count == 0) break;
        // The index found is relative to start. For -1, 1, -1, 1 the search stops at 1, 2 and 3,
        // and the upward 1 and 3 are kept.
        start += at;
        if (!std::signbit(x[start])) found.push_back(start);
    }
    last = x[n - 1];
}
} // namespace Korvel::DSP
