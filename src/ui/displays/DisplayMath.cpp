/*
 * Stateless conversions from values to heights, bytes, colours, paths and text. A curve passes
 * each magnitude through decibels() into heightOf(), which divides by the axis range, so
 * isUsableRange() must hold for that range first.
 */
#include "ui/displays/DisplayMath.h"

#include <cmath>
#include <cstdio>

namespace Korvel::UI::DisplayMath
{
// any thread
std::uint8_t alphaByte(float alpha)
{
    // The negated test also catches NaN, for which every ordering comparison is false.
    if (!(alpha > 0.0f)) return 0;
    if (alpha >= 1.0f) return 255;
    return static_cast<std::uint8_t>(std::lround(255.0f * alpha));
}

// any thread
float decibels(float magnitude)
{
    return 20.0f * std::log10(std::max(magnitude, kMagnitudeFloor));
}

// any thread
float heightOf(float value, float bottom, float top, float height)
{
    // On an axis from -64 to 64 over 200 pixels, 0 lands at 100 and 32 at 50. Nothing is clamped:
    // 96 gives -50, above the top edge.
    return (1.0f - (value - bottom) / (top - bottom)) * height;
}

// any thread
bool isUsableRange(float bottom, float top)
{
    return std::isfinite(bottom) && std::isfinite(top) && bottom != top;
}

// any thread
juce::Colour channelCurveColour(juce::Colour control, int channel)
{
    float hue = 0.0f, saturation = 0.0f, lightness = 0.0f;
    control.getHSL(hue, saturation, lightness);
    const float alpha = control.getAlpha() == 0 ? 0.0f : 1.0f;
    return juce::Colour::fromHSL(hue, saturation, lightness + 0.1f * static_cast<float>(channel), alpha);
}

// any thread
juce::Path insetFrame(const SizeReference& sizes, float width, float height, juce::Point<float> offset)
{
    const float m = sizes.scaledAtLeastOne(sizes.border);
    juce::Path frame;
    // With m = 2, an area 100 wide gives a frame from 1 to 99.
    frame.addRoundedRectangle(offset.x + 0.5f * m, offset.y + 0.5f * m, width - m, height - m,
                              sizes.scaled(sizes.cornerSize));
    return frame;
}

// any thread
juce::String shortestText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return juce::String(text);
}
} // namespace Korvel::UI::DisplayMath
