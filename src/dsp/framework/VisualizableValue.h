#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace Korvel::DSP
{
// Per-channel values the audio thread publishes for display; the core hands them on as they are.
// The vectors are touched on the audio thread only; the counters and flags are atomics because the
// display path reads them too.
class VisualizableValue
{
public:
    static constexpr std::int32_t kNotShown = 0;
    static constexpr std::int32_t kShown = 1;
    static constexpr std::int32_t kEnded = 2; // the end is still to be reported

    // Sizes the vectors to n (new elements 0) when the count grows; a smaller count leaves them as they
    // were. Allocates only beyond what reserve() made room for.
    void setChannelCount(unsigned long n)
    {
        if (channelCount.load() < n)
        {
            lastValues.resize(n, 0.0f);
            values.resize(n, 0.0f);
        }
        channelCount.exchange(n);
    }

    // Off the audio thread: makes room so that publishing up to n values does not allocate.
    void reserve(unsigned long n)
    {
        lastValues.reserve(n);
        values.reserve(n);
    }

    std::atomic<std::int32_t> state{kNotShown};
    std::atomic<bool> changed{false};
    std::atomic<unsigned long> channelCount{0};
    float displayMin = 0.0f;
    float displayMax = 1.0f;
    float displayCentre = 0.5f;
    std::vector<float> lastValues{0.0f};
    std::vector<float> values{0.0f};
};
} // namespace Korvel::DSP
