/*
 * Holds the defaults icons share: no fill path, and the area test that guards path building
 * against NaN, infinite or non-positive sizes.
 */
#include "ui/skin/icons/Icon.h"

#include <cmath>

namespace Korvel::UI
{
juce::Path Icon::getFillPath(IconData) const
{
    return {};
}

bool Icon::isUnusable(juce::Rectangle<float> area)
{
    return !(std::isfinite(area.getX()) && std::isfinite(area.getY()) && std::isfinite(area.getWidth()) &&
             std::isfinite(area.getHeight()) && area.getWidth() > 0.0f && area.getHeight() > 0.0f);
}
} // namespace Korvel::UI
