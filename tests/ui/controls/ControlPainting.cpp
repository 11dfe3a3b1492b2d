/*
 * Renders a component tree at a fractional scale through JUCE's software renderer.
 */
#include "ControlPainting.h"

#include <algorithm>
#include <cmath>

namespace Korvel::UI::Testing
{
juce::Image paintAtScale(juce::Component& component, float scale)
{
    // Rounded up so a partly covered last pixel is kept: 41 units at 1.5 give 61.5, so 62 pixels.
    const int width = static_cast<int>(std::ceil(static_cast<float>(component.getWidth()) * scale));
    const int height = static_cast<int>(std::ceil(static_cast<float>(component.getHeight()) * scale));
    juce::Image image(juce::Image::ARGB, std::max(1, width), std::max(1, height), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    component.paintEntireComponent(g, false);
    return image;
}
} // namespace Korvel::UI::Testing
