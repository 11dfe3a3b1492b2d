#include "ui/skin/icons/RandomWaveIcon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Korvel::UI
{
namespace
{
// Step levels, per mille of the span between the two lines.
constexpr std::array<int, 6> onePeriodLevels{500, 753, 104, 333, 912, 500};
constexpr std::array<int, 11> twoPeriodLevels{500, 753, 104, 333, 912, 500, 753, 104, 333, 912, 543};

// The span is whole pixels, truncated toward zero; clamped so an absurd area cannot overflow the conversion.
std::int64_t wholeSpan(float span)
{
    constexpr auto limit = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int64_t>(std::clamp(static_cast<double>(span), -limit, limit));
}

template <std::size_t N>
juce::Path steps(const std::array<int, N>& levels, float left, float right, float low, float high,
                 float middle)
{
    const auto span = wholeSpan(high - low);
    const auto width = right - left;
    const auto count = static_cast<float>(N);

    juce::Path path;
    path.startNewSubPath(left, middle);
    for (std::size_t i = 0; i < N; ++i)
    {
        // Integer division, truncating toward zero like the span.
        const auto y = low + static_cast<float>(span * levels[i] / 1000);
        path.lineTo(left + static_cast<float>(i) * width / count, y);
        path.lineTo(left + static_cast<float>(i + 1) * width / count, y);
    }
    return path;
}
} // namespace

juce::Path RandomWaveIcon::createPath(float left, float right, float low, float high,
                                      juce::Rectangle<float> area) const
{
    const auto middle = area.getHeight() / 2.0f;
    if (twoPeriods) return movedOnto(steps(twoPeriodLevels, left, right, low, high, middle), area);
    return movedOnto(steps(onePeriodLevels, left, right, low, high, middle), area);
}
} // namespace Korvel::UI
