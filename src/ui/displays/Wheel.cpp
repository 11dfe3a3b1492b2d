/*
 * Keeps the slider as the source of the wheel's value and copies it into the skin record for
 * drawing. A slider notification is passed on to the listener, whereas showValue moves the slider
 * silently; both then redraw.
 */
#include "ui/displays/Wheel.h"

#include "ui/skin/Skin.h"

namespace Korvel::UI
{
Wheel::Wheel(Listener* wheelListener) : listener(wheelListener)
{
    skinData.value = 0.5f;
    slider.addListener(this);
    slider.setRange(0.0, 1.0, 0.001);
    addAndMakeVisible(slider);
}

Wheel::~Wheel()
{
    slider.removeListener(this);
}

void Wheel::showValue(float value)
{
    // The negated test also turns NaN into 0.
    if (!(value >= 0.0f)) value = 0.0f;
    slider.setValue(std::min(value, 1.0f), juce::dontSendNotification);
    // Read back because the slider snaps to steps of 0.001.
    skinData.value = static_cast<float>(slider.getValue());
    clearCache(false);
    repaint();
}

void Wheel::sliderValueChanged(juce::Slider* changed)
{
    skinData.value = static_cast<float>(changed->getValue());
    if (listener != nullptr) listener->wheelValueChanged(this, skinData.value);
    clearCache(false);
    repaint();
}

void Wheel::resized()
{
    slider.setBounds(getLocalBounds());
}

void Wheel::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (skin == nullptr) return;
    skinData.bounds = area;
    skinData.value = static_cast<float>(slider.getValue());
    skinData.activity = 1.0f;
    skin->drawWheels(g, skinData);
}
} // namespace Korvel::UI
