#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Korvel::UI
{
// Where an icon goes, in the drawing's coordinates, and the value that shapes it (only curves read it).
struct IconData
{
    juce::Rectangle<float> area;
    float amount = 0.0f;
};
} // namespace Korvel::UI
