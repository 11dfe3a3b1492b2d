/*
 * Renders a component tree in software, at least one pixel each way so an empty component still
 * gets an image.
 */
#include "ControlTestKit.h"

namespace Korvel::Test
{
juce::Image paintOnce(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, std::max(1, component.getWidth()),
                      std::max(1, component.getHeight()), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}
} // namespace Korvel::Test
