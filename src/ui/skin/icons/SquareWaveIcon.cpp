/*
 * Draws a square wave as one polyline that leaves the middle line at the left edge and returns to
 * it at the right, for one or two periods.
 */
#include "ui/skin/icons/SquareWaveIcon.h"

namespace Korvel::UI
{
juce::Path SquareWaveIcon::createPath(float left, float right, float low, float high,
                                      juce::Rectangle<float> area) const
{
    // Taken from the height alone, without the area's y; the finished polyline then goes through
    // movedOnto with the area.
    const auto middle = area.getHeight() / 2.0f;
    const auto width = right - left;
    if (twoPeriods)
    {
        // A width of 80 from 0 puts the jumps at 20, 40 and 60; a single period jumps once, at 40.
        const auto quarter = left + width / 4.0f;
        const auto half = left + width / 2.0f;
        const auto threeQuarters = left + 3.0f * width / 4.0f;
        return movedOnto(polyline({{left, middle},
                                   {left, high},
                                   {quarter, high},
                                   {quarter, low},
                                   {half, low},
                                   {half, high},
                                   {threeQuarters, high},
                                   {threeQuarters, low},
                                   {right, low},
                                   {right, middle}}),
                         area);
    }
    const auto half = left + width / 2.0f;
    return movedOnto(
        polyline({{left, middle}, {left, high}, {half, high}, {half, low}, {right, low}, {right, middle}}),
        area);
}
} // namespace Korvel::UI
