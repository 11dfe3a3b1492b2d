#pragma once

#include "ui/controls/ToggleButtonControl.h"

namespace Korvel::UI
{
// The power switch of a block: a power symbol, bright when on, faint when off, darker while pressed and a
// little larger under the mouse. Its owner colours the control; the symbol keeps `symbolColour`.
class OnOffButtonControl : public ToggleButtonControl
{
public:
    OnOffButtonControl();

    juce::Colour symbolColour;

protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    void draw(juce::Graphics&) override {}
};
} // namespace Korvel::UI
