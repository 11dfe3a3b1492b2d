#pragma once

#include "ui/displays/Wheel.h"

namespace Korvel::UI
{
// Springs back to the centre when let go, and reports the centre.
class PitchWheel : public Wheel
{
public:
    explicit PitchWheel(Listener* listener);

    void sliderDragEnded(juce::Slider* changed) override;

    float restValue = 0.5f;
};
} // namespace Korvel::UI
