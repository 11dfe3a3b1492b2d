/*
 * Sets the slider's direction on construction and replaces the two drawing steps; everything else
 * comes from SliderControl.
 */
#pragma once

#include "ui/controls/SliderControl.h"

namespace Korvel::UI
{
// A vertical bar slider.
class VerticalSliderControl : public SliderControl
{
public:
    VerticalSliderControl();

protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    void draw(juce::Graphics& g) override;
};
} // namespace Korvel::UI
