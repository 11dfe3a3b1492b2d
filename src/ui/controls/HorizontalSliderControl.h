/*
 * Declares a slider that supplies its own drawing for both the cached pass and the direct pass.
 */
#pragma once

#include "ui/controls/SliderControl.h"

namespace Korvel::UI
{
// A horizontal bar slider.
class HorizontalSliderControl : public SliderControl
{
public:
    HorizontalSliderControl();

protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    void draw(juce::Graphics& g) override;
};
} // namespace Korvel::UI
