/*
 * Draws ramps from low to high, each followed by a vertical drop at its right end, so both
 * variants start and end low.
 */
#include "ui/skin/icons/SawWaveIcon.h"

namespace Korvel::UI
{
juce::Path SawWaveIcon::createPath(float left, float right, float low, float high,
                                   juce::Rectangle<float> area) const
{
    const auto half = left + (right - left) / 2.0f;
    if (twoPeriods)
        return movedOnto(polyline({{left, low}, {half, high}, {half, low}, {right, high}, {right, low}}),
                         area);
    return movedOnto(polyline({{left, low}, {right, high}, {right, low}}), area);
}
} // namespace Korvel::UI
