/*
 * Builds a horizontal shaft with an open head at each end, inset from the sides in proportion to
 * the width.
 */
#include "ui/skin/icons/DoubleArrowIcon.h"

namespace Korvel::UI
{
juce::Path DoubleArrowIcon::createPath(float left, float right, float top, float bottom, float width,
                                       float height) const
{
    const auto centreY = top + height / 2.0f;
    const auto leftTip = left + 0.176f * width;
    const auto rightTip = right - 0.176f * width;
    // For a width of 100 from 0, the tips sit at 17.6 and 82.4 and the heads reach back to 25.6
    // and 74.4.
    const auto headLength = 0.08f * width;

    juce::Path path;
    path.startNewSubPath(leftTip + headLength, bottom);
    path.lineTo(leftTip, centreY);
    path.lineTo(leftTip + headLength, top);
    path.startNewSubPath(leftTip, centreY);
    path.lineTo(rightTip, centreY);
    path.startNewSubPath(rightTip - headLength, bottom);
    path.lineTo(rightTip, centreY);
    path.lineTo(rightTip - headLength, top);
    return path;
}
} // namespace Korvel::UI
