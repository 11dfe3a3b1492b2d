/*
 * Splits a button's area into the edges and sizes that createPath draws from; unusable areas never
 * reach it.
 */
#include "ui/skin/icons/ButtonIcon.h"

namespace Korvel::UI
{
juce::Path ButtonIcon::getStrokePath(IconData data) const
{
    const auto area = data.area;
    if (isUnusable(area)) return {};
    return createPath(area.getX(), area.getRight(), area.getY(), area.getBottom(), area.getWidth(),
                      area.getHeight());
}
} // namespace Korvel::UI
