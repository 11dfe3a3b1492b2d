/*
 * Makes the inherited slider vertical and splits its drawing in two: the cached pass prepares and
 * draws the body, draw() prepares and draws the modulation, both through the same skinData.
 */
#include "ui/controls/VerticalSliderControl.h"

#include "ui/skin/Skin.h"

namespace Korvel::UI
{
VerticalSliderControl::VerticalSliderControl()
{
    slider->setSliderStyle(juce::Slider::LinearVertical);
}

// under the message-manager lock
void VerticalSliderControl::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (skin == nullptr) return;
    prepareBody(area);
    skin->drawVerticalSlider(g, skinData);
}

// under the message-manager lock
void VerticalSliderControl::draw(juce::Graphics& g)
{
    if (skin == nullptr) return;
    prepareOverlay();
    skin->drawVerticalSliderModulation(g, skinData);
}
} // namespace Korvel::UI
