#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Korvel::UI
{
// What every skinned element hands the skin: where, which outline, which colour and how active, hovered and
// pressed it is. The other records extend it; components keep one as a member and fill it before each call.
struct ContainerSkinData
{
    // In the drawing component's coordinates.
    juce::Rectangle<float> bounds;
    // Empty: the skin takes a rounded rectangle of `bounds`.
    juce::Path path;
    juce::Colour colour;
    // 1 fully active, 0 inactive (dimmed).
    float activity = 1.0f;
    // 0..1, animated by the mouse interaction animator.
    float hover = 0.0f;
    float click = 0.0f;
};
} // namespace Korvel::UI
