#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Korvel::UI
{
// An empty place of a block chain. Not a container: no outline, activity or press.
struct SlotSkinData
{
    juce::Rectangle<float> bounds;
    // Fully transparent black: none.
    juce::Colour colour;
    // 1 while the mouse is over the slot, 0 otherwise (not animated).
    float hover = 0.0f;
};
} // namespace Korvel::UI
