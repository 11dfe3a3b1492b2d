#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace Korvel::UI::ButtonGlyph
{
// What the power symbol and the arrow share: they grow by half of max(1, thickness / 2) at full hover...
inline float hoverGrowth(float thickness, float hover)
{
    return 0.5f * std::max(1.0f, 0.5f * thickness) * hover;
}

// ...darken to 1 / (1 + 0.2 click) of their colour while pressed (alpha kept, channels truncated)...
inline juce::Colour pressed(juce::Colour colour, float click)
{
    const float factor = 1.0f / (1.0f + 0.2f * click);
    const auto channel = [factor](juce::uint8 c)
    { return static_cast<juce::uint8>(static_cast<float>(c) * factor); };
    return juce::Colour(channel(colour.getRed()), channel(colour.getGreen()), channel(colour.getBlue()),
                        colour.getAlpha());
}

// ...and are stroked with round ends and curved joints.
inline void stroke(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness)
{
    g.setColour(colour);
    g.strokePath(
        path, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace Korvel::UI::ButtonGlyph
