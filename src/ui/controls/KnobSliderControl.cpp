/*
 * Makes the inherited slider rotary and draws it in two passes that fill the same draw record: the
 * body into the cache, then the modulation directly.
 */
#include "ui/controls/KnobSliderControl.h"

#include "ui/skin/Skin.h"

namespace Korvel::UI
{
KnobSliderControl::KnobSliderControl()
{
    slider->setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
}

// under the message-manager lock
void KnobSliderControl::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (skin == nullptr) return;
    prepareBody(area);
    skin->drawKnob(g, skinData);
}

// under the message-manager lock
void KnobSliderControl::draw(juce::Graphics& g)
{
    if (skin == nullptr) return;
    // Replaces the bounds left by the cached pass with ones taken from the control's own size.
    prepareOverlay();
    skin->drawKnobModulation(g, skinData);
}
} // namespace Korvel::UI
