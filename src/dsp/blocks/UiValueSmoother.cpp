/*
 * Smooths a set of values for display in linear amplitude, even when they come and go in decibels.
 * The smoothed array is the state that decays from call to call, previous is what the change test
 * compares with, and work is scratch that ends up holding the decibel result.
 */
#include "dsp/blocks/UiValueSmoother.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvel::DSP
{
UiValueSmoother::UiValueSmoother(float timeConstant, bool inDecibels)
    : timeConstantMs(timeConstant), decibels(inDecibels), work(kMaxValues), previous(kMaxValues),
      smoothed(kMaxValues)
{
}

bool UiValueSmoother::smooth(const float* input, unsigned long count, double elapsedSeconds, float floor)
{
    constexpr float kLowest = std::numeric_limits<float>::lowest();
    count = std::min(count, kMaxValues); // the buffers hold no more
    // 60 ms at a time constant of 120 ms gives exp(-0.5), about 0.61.
    const float decay = std::exp(static_cast<float>(elapsedSeconds * -1000.0) / timeConstantMs);

    const float* linear = input;
    float linearFloor = floor;
    if (decibels)
    {
        Vec::scale(input, BlockValues::kDecibelsToExponent, work.data, count);
        Vec::exp(work.data, work.data, count);
        linear = work.data;
        linearFloor = floor == kLowest ? 0.0f : std::exp(floor * BlockValues::kDecibelsToExponent);
    }

    // A new peak at once, a falling value decays.
    Vec::scale(smoothed.data, decay, smoothed.data, count);
    Vec::maximum(linear, smoothed.data, smoothed.data, count);

    bool report = true;
    const float m = count > 0 ? Vec::maxValue(smoothed.data, count) : -std::numeric_limits<float>::infinity();
    if (linearFloor > m)
    {
        if (floorReached) report = false;
        floorReached = true;
    }

    bool changed = false;
    if (report && count > 0)
    {
        // Nothing moved if the first difference is 0 and all others equal it. Differences of 0, 0,
        // 0.1 count as a change because maximum and minimum differ.
        Vec::subtract(previous.data, smoothed.data, work.data, count);
        changed = work.data[0] != 0.0f || Vec::maxValue(work.data, count) != Vec::minValue(work.data, count);
    }
    Vec::copy(smoothed.data, previous.data, count);

    if (decibels)
    {
        // Must follow the change test, which also writes to work.
        Vec::abs(smoothed.data, work.data, count);
        Vec::log10(work.data, work.data, count);
        Vec::scale(work.data, 20.0f, work.data, count);
        // A value of 0 has become minus infinity here and is made finite.
        Vec::clip(work.data, kLowest, std::numeric_limits<float>::max(), work.data, count);
    }
    return changed;
}
} // namespace Korvel::DSP
