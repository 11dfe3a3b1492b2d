#pragma once

#include "ui/layout/Color.h"

#include <juce_graphics/juce_graphics.h>

namespace Korvel::UI
{
// The palette and the layout description stay JUCE-free; drawing takes their colours through here.
inline juce::Colour toJuceColour(Color colour)
{
    return juce::Colour(colour.argb());
}
} // namespace Korvel::UI
