/*
 * Draws two circles whose centres lie an eighth of the width apart, so they overlap only when the
 * height exceeds that.
 */
#include "ui/skin/icons/StereoIcon.h"

namespace Korvel::UI
{
juce::Path StereoIcon::createPath(float left, float, float top, float, float width, float height) const
{
    juce::Path path;
    for (const auto centreX : {left + 7.0f * width / 16.0f, left + 9.0f * width / 16.0f})
        path.addEllipse(centreX - height / 2.0f, top, height, height);
    return path;
}
} // namespace Korvel::UI
