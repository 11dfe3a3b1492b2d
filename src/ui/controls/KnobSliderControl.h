#pragma once

#include "ui/controls/SliderControl.h"

namespace Korvel::UI
{
// A knob, turned by dragging up, down, left or right.
class KnobSliderControl : public SliderControl
{
public:
    KnobSliderControl();

protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    void draw(juce::Graphics& g) override;
};
} // namespace Korvel::UI
