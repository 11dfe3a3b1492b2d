/*
 * Draws a triangle wave as straight segments between its corner points, then shifts the finished
 * path from local coordinates onto the area.
 */
#include "ui/skin/icons/TriWaveIcon.h"

namespace Korvel::UI
{
juce::Path TriWaveIcon::createPath(float left, float right, float low, float high,
                                   juce::Rectangle<float> area) const
{
    const auto middle = area.getHeight() / 2.0f;
    const auto width = right - left;
    // Each period spans half the width and turns at its first and third quarter: 0.5 * 0.25 =
    // 0.125, then 0.375.
    if (twoPeriods)
        return movedOnto(polyline({{left, middle},
                                   {left + 0.125f * width, high},
                                   {left + 0.375f * width, low},
                                   {left + 0.625f * width, high},
                                   {left + 0.875f * width, low},
                                   {right, middle}}),
                         area);
    return movedOnto(
        polyline(
            {{left, middle}, {left + 0.25f * width, high}, {left + 0.75f * width, low}, {right, middle}}),
        area);
}
} // namespace Korvel::UI
