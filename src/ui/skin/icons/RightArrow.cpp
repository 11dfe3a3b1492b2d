/*
 * Builds a horizontal shaft with one open head at its right end, as two subpaths.
 */
#include "ui/skin/icons/RightArrow.h"

namespace Korvel::UI
{
juce::Path RightArrow::createPath(float left, float right, float top, float bottom, float width,
                                  float height) const
{
    const auto centreY = top + height / 2.0f;
    const auto tip = right - 0.176f * width;
    // For a width of 100 from 0, the shaft runs from 17.6 to 82.4 and the head starts at 74.4.
    const auto headLength = 0.08f * width;

    juce::Path path;
    path.startNewSubPath(left + 0.176f * width, centreY);
    path.lineTo(tip, centreY);
    path.startNewSubPath(tip - headLength, bottom);
    path.lineTo(tip, centreY);
    path.lineTo(tip - headLength, top);
    return path;
}
} // namespace Korvel::UI
