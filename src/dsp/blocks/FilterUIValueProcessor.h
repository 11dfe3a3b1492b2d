#pragma once

#include "dsp/blocks/BiquadFilterType.h"

namespace Korvel::DSP
{
// What a filter display reads from a filter block, on the message thread while audio runs.
class FilterUIValueProcessor
{
public:
    virtual ~FilterUIValueProcessor() = default;

    // When forced, or when the settings of `channel` changed since the previous call, writes the linear
    // magnitude response at `frequencies` into `magnitudes` and returns true; otherwise writes nothing
    // and returns false. A block inside a group only multiplies its response in and returns true.
    // A channel at or beyond getChannelCount() writes nothing and returns false, forced or not.
    virtual bool magnitudesForFrequencies(const float* frequencies, float* magnitudes, unsigned long count,
                                          unsigned long channel, bool force) = 0;
    // The type of the filter that serves `band`.
    virtual BiquadFilterType getType(unsigned long band) const = 0;
    // Channels the block was last prepared for; 0 before the first prepare. Prepare runs on the message
    // thread, like the display, so the count never moves under a query.
    virtual unsigned long getChannelCount() const = 0;

    // Set once by the owning group before any processing or display query.
    void setInGroup(bool member) { inGroup = member; }
    bool isInGroup() const { return inGroup; }

protected:
    bool inGroup = false;
};
} // namespace Korvel::DSP
