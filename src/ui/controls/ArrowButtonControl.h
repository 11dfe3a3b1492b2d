#pragma once

#include "ui/controls/ButtonControl.h"

namespace Korvel::UI
{
// A chevron that steps through something (presets, a dropdown's choices). `angle` in turns, clockwise:
// 0 points right (next), 0.5 left (previous). It never stays on.
class ArrowButtonControl : public ButtonControl
{
public:
    explicit ArrowButtonControl(float angle);

    float getAngle() const { return angle; }

protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    void draw(juce::Graphics&) override {}

private:
    float angle;
};
} // namespace Korvel::UI
