#include "ui/skin/icons/SineWaveIcon.h"

#include <cmath>

namespace Korvel::UI
{
juce::Path SineWaveIcon::createPath(float left, float right, float low, float high,
                                    juce::Rectangle<float> area) const
{
    constexpr int segments = 200;
    // The phase step's divisor: the last point lands a little past one full turn (or two).
    const double divisor = twoPeriods ? 0.07853981633974483 : 0.15707963267948966;
    const auto middle = area.getHeight() / 2.0f;
    const auto width = right - left;
    const auto amplitude = (high - low) / 2.0f;

    juce::Path path;
    path.startNewSubPath(left, middle);
    for (int i = 0; i < segments; ++i)
    {
        const auto x = left + static_cast<float>(i) * width / static_cast<float>(segments);
        const auto phase = (static_cast<double>(i) / segments) / divisor;
        path.lineTo(x, middle + static_cast<float>(std::sin(phase)) * amplitude);
    }
    return movedOnto(std::move(path), area);
}
} // namespace Korvel::UI
