/*
 * Builds the undo arrow as one path at the origin and then shifts it to the icon's area, so that
 * the static, untranslated outline can be reused.
 */
#include "ui/editor/UndoIcon.h"

#include <cmath>

namespace Korvel::UI
{
juce::Path UndoIcon::getStrokePath(IconData data) const
{
    return createPath(data.area.getX(), data.area.getY(), data.area.getWidth(), data.area.getHeight());
}

juce::Path UndoIcon::createPath(float x, float y, float width, float height) const
{
    auto path = createUntranslatedPath(width, height);
    path.applyTransform(juce::AffineTransform::translation(x, y));
    return path;
}

// The height sets the bend's radius and the width only centres the shape. For 24 x 16 the radius
// is 8, the centre 12 and the tip sits at (4, 0), with the head reaching 2.4 above the top edge.
juce::Path UndoIcon::createUntranslatedPath(float width, float height)
{
    const auto radius = height / 2.0f;
    const auto centre = width / 2.0f;
    const auto left = centre - radius;

    juce::Path path;
    path.addTriangle(left, 0.0f, left + 0.3f * height, -0.15f * height, left + 0.3f * height, 0.15f * height);
    path.startNewSubPath(left, 0.0f);
    path.lineTo(centre, 0.0f);

    // A squashed header leaves no height: the bend goes, the head and the strokes stay.
    if (radius > 0.0f)
    {
        constexpr float pi = 3.1415927f;
        for (float theta = 0.0f; theta < pi; theta += 0.05f)
            path.lineTo(centre + radius * std::sin(theta), radius - radius * std::cos(theta));
        // The 0.05 steps stop near 3.1, so this point finishes the half circle at the bottom.
        path.lineTo(centre + radius * std::sin(pi), radius - radius * std::cos(pi));
    }

    path.lineTo(left + 0.15f * height, 2.0f * radius);
    return path;
}
} // namespace Korvel::UI
