#pragma once

#include "dsp/framework/Buffer.h"

namespace Korvel::DSP
{
// Display-side smoother of up to kPoolBufferSize values (a spectrum): a new peak shows at once, a
// falling value decays exponentially, and an update reports whether anything visible changed so the
// display repaints only then. Message thread only.
class UiValueSmoother
{
public:
    static constexpr unsigned long kMaxValues = 4096;

    explicit UiValueSmoother(float timeConstantMs = 120.0f, bool decibels = true);
    virtual ~UiValueSmoother() = default;
    UiValueSmoother(const UiValueSmoother&) = delete;
    UiValueSmoother& operator=(const UiValueSmoother&) = delete;

    // Takes `count` new values (decibels or linear, as the smoother was built; at most kMaxValues),
    // the seconds since the previous update and a floor level in the same unit. Returns whether the
    // values to show changed; values() then holds them (count entries).
    bool smooth(const float* input, unsigned long count, double elapsedSeconds, float floor);
    const float* values() const { return decibels ? work.data : smoothed.data; }

    float timeConstantMs;
    bool decibels;
    bool floorReached = false;

private:
    Buffer<float> work;
    Buffer<float> previous;
    Buffer<float> smoothed;
};
} // namespace Korvel::DSP
