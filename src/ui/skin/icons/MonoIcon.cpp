/*
 * Centres a circle as high as the area: width 100 and height 20 span 40 to 60.
 */
#include "ui/skin/icons/MonoIcon.h"

namespace Korvel::UI
{
juce::Path MonoIcon::createPath(float left, float, float top, float, float width, float height) const
{
    juce::Path path;
    path.addEllipse(left + width / 2.0f - height / 2.0f, top, height, height);
    return path;
}
} // namespace Korvel::UI
