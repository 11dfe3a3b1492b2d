/*
 * Draws ramps from high to low, each joined to the next by a vertical jump.
 */
#include "ui/skin/icons/InvertedSawWaveIcon.h"

namespace Korvel::UI
{
juce::Path InvertedSawWaveIcon::createPath(float left, float right, float low, float high,
                                           juce::Rectangle<float> area) const
{
    const auto half = left + (right - left) / 2.0f;
    // Two periods open with a jump at the left edge and end low; one period starts and ends high.
    if (twoPeriods)
        return movedOnto(polyline({{left, low}, {left, high}, {half, low}, {half, high}, {right, low}}),
                         area);
    return movedOnto(polyline({{left, high}, {right, low}, {right, high}}), area);
}
} // namespace Korvel::UI
