#pragma once

#include "dsp/blocks/BiquadFilter.h"
#include "dsp/blocks/FilterGroupData.h"
#include "dsp/blocks/FilterUIValueProcessor.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <memory>
#include <vector>

namespace Korvel::DSP
{
// Several biquads on one bus: in series, or in parallel with their outputs averaged.
class FilterGroup : public ProcessBlockTemplate<FilterGroupData>, public FilterUIValueProcessor
{
public:
    enum Mode : int
    {
        Series = 0,
        Parallel = 1
    };

    // Message thread. One single-stage filter per type, in order, each a child of the group.
    explicit FilterGroup(const std::vector<BiquadFilterType>& types, int mode = Series);
    ~FilterGroup() override;

    // The parallel mode's dry copy and filter work.
    WorkBufCount requiredWorkBufCount() const override { return {0, 2}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread. Series mode runs each filter over its own default range (the group's range is not
    // consulted); parallel mode works on the range's channels.
    void processBlock(FilterGroupData& data, unsigned long n, Range<unsigned long> channels) override;

    // Message thread.
    bool magnitudesForFrequencies(const float* frequencies, float* magnitudes, unsigned long count,
                                  unsigned long channel, bool force) override;
    BiquadFilterType getType(unsigned long band) const override;
    // The filters are children, prepared with the group's count.
    unsigned long getChannelCount() const override { return getNumChannels(); }

    const std::vector<std::shared_ptr<BiquadFilter>>& getFilters() const { return filters; }
    int getMode() const { return mode; }

private:
    void processSeries(FilterGroupData& data, unsigned long n);
    void processParallel(FilterGroupData& data, unsigned long n, Range<unsigned long> channels);

    std::vector<std::shared_ptr<BiquadFilter>> filters;
    int mode = Series;
    // Series mode's pass over two filters, between blocks (audio thread).
    BiquadFilter::SeriesPair seriesPair;
};
} // namespace Korvel::DSP
