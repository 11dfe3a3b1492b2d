/*
 * Runs a list of biquads over one bus, either one after another in place or each on its own copy
 * of the input with the results averaged. The settings records pair with the filters by index, and
 * the group points each record's bus at the right audio before its filter runs. For a display it
 * collects the members' magnitude responses into one array.
 */
#include "dsp/blocks/FilterGroup.h"

#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>

namespace Korvel::DSP
{
FilterGroup::FilterGroup(const std::vector<BiquadFilterType>& types, int groupMode) : mode(groupMode)
{
    for (BiquadFilterType t : types)
    {
        auto filter = std::make_shared<BiquadFilter>(LowPass, 1, 64);
        filter->setInGroup(true);
        filters.push_back(filter);
        addProcessBlock(filter);
        filter->setType(t);
    }
}

FilterGroup::~FilterGroup() = default;

void FilterGroup::processBlock(FilterGroupData& data, unsigned long n, Range<unsigned long> channels)
{
    // Any other mode value leaves the audio as it came.
    if (mode == Series)
        processSeries(data, n);
    else if (mode == Parallel)
        processParallel(data, n, channels);
}

void FilterGroup::processSeries(FilterGroupData& data, unsigned long n)
{
    // The shorter list decides: a filter without a record, or a record without a filter, is
    // skipped.
    const std::size_t count = std::min(filters.size(), data.filterData.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        BiquadFilterData& record = data.filterData[i];
        // Every record aliases the group's own bus, so each filter reads what the one before it
        // wrote.
        record.bus.value = data.bus.value;
        record.bus.buffer = data.bus.buffer;
        record.bus.channelBuffers = data.bus.channelBuffers;
        record.bus.offset = data.bus.offset;
    }
    // Two filters on a stereo bus (the input filters): both in one pass where they can.
    if (count == 2)
    {
        const Range<unsigned long> channels = filters[0]->getDefaultChannelRange(data.filterData[0]);
        const Range<unsigned long> second = filters[1]->getDefaultChannelRange(data.filterData[1]);
        // The joint pass takes a single range, so both filters must agree on theirs. When it
        // returns false the loop below runs both filters from the start, so it must not have
        // touched the audio by then.
        if (channels.first == second.first && channels.last == second.last &&
            BiquadFilter::processSeries(*filters[0], data.filterData[0], *filters[1], data.filterData[1], n,
                                        channels, seriesPair))
            return;
    }
    for (std::size_t i = 0; i < count; ++i)
        filters[i]->processBlock(data.filterData[i], n,
                                 filters[i]->getDefaultChannelRange(data.filterData[i]));
}

void FilterGroup::processParallel(FilterGroupData& data, unsigned long n, Range<unsigned long> channels)
{
    const std::size_t count = std::min(filters.size(), data.filterData.size());
    // With nothing to average the audio is left as it came, as in series mode.
    if (count == 0) return;

    WorkArrayBuf<float> dry(this);
    WorkArrayBuf<float> work(this);
    // The input is saved before the bus is cleared, because the bus then gathers the sum of the
    // filter outputs.
    for (unsigned long c : channels)
    {
        float* audio = data.bus.channelData(c);
        Vec::copy(audio, dry.channel(c), n);
        Vec::clear(audio, n);
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        // Filters work in place, so each one needs a fresh copy of the dry signal.
        for (unsigned long c : channels)
            Vec::copy(dry.channel(c), work.channel(c), n);
        BiquadFilterData& record = data.filterData[i];
        record.bus.buffer = nullptr;
        record.bus.channelBuffers = work.channels();
        record.bus.offset = 0;
        // Only the range's channels hold a copy; the others would feed stale scratch into histories.
        filters[i]->processBlock(record, n, channels);
        for (unsigned long c : channels)
        {
            float* audio = data.bus.channelData(c);
            Vec::add(audio, work.channel(c), audio, n);
        }
    }
    // Divides by the filters that ran, not by those the group owns: 4 filters with 3 records give
    // 1/3.
    const float mean = 1.0f / static_cast<float>(count);
    for (unsigned long c : channels)
    {
        float* audio = data.bus.channelData(c);
        Vec::scale(audio, mean, audio, n);
    }
}

bool FilterGroup::magnitudesForFrequencies(const float* frequencies, float* magnitudes, unsigned long count,
                                           unsigned long channel, bool force)
{
    if (channel >= getChannelCount()) return false;
    // Stops at the first changed filter: later ones keep their last report and are seen next time.
    bool changed = false;
    for (auto& filter : filters)
        if (filter->testChannelChanged(channel))
        {
            changed = true;
            break;
        }
    if (!changed && !force) return false;
    // The members multiply their responses in, so the array has to start at 1: 0.5 and 0.8 at one
    // frequency leave 0.4. Inside an outer group it already holds other blocks' product and must
    // not be reset.
    if (!inGroup) Vec::fill(magnitudes, 1.0f, count);
    // Force can stay false, since a filter in a group multiplies in whether it changed or not. All
    // of them have to run, even if only one changed, as the array is built anew.
    for (auto& filter : filters)
        filter->magnitudesForFrequencies(frequencies, magnitudes, count, channel, false);
    return true;
}

BiquadFilterType FilterGroup::getType(unsigned long band) const
{
    // One filter serves one band; a band past the last filter reports AllPass.
    return band < filters.size() ? filters[band]->getType(band) : AllPass;
}
} // namespace Korvel::DSP
