#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// The invisible slider that holds a wheel's value and takes its drags; the wheel draws through the skin.
class WheelSlider : public juce::Slider
{
public:
    WheelSlider() : juce::Slider(juce::Slider::LinearVertical, juce::Slider::NoTextBox) {}

    void paint(juce::Graphics&) override {}
};
} // namespace Korvel::UI
