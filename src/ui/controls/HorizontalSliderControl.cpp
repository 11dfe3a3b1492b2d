/*
 * Draws the slider in two passes through the skin, the body in drawInCache and the modulation in
 * draw, both from the same skinData record.
 */
#include "ui/controls/HorizontalSliderControl.h"

#include "ui/skin/Skin.h"

namespace Korvel::UI
{
HorizontalSliderControl::HorizontalSliderControl()
{
    slider->setSliderStyle(juce::Slider::LinearHorizontal);
}

// under the message-manager lock
void HorizontalSliderControl::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (skin == nullptr) return;
    prepareBody(area);
    skin->drawHorizontalSlider(g, skinData);
}

// under the message-manager lock
void HorizontalSliderControl::draw(juce::Graphics& g)
{
    if (skin == nullptr) return;
    // Comes before the skin call, which draws from skinData.
    prepareOverlay();
    skin->drawHorizontalSliderModulation(g, skinData);
}
} // namespace Korvel::UI
