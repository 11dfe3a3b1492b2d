#pragma once

#include "ui/controls/RadioButtonControl.h"

namespace Korvel::UI
{
// A row of choices, left to right.
class HorizontalRadioButtonControl : public RadioButtonControl
{
public:
    explicit HorizontalRadioButtonControl(const AnimationClock& clock = AnimationClock::system())
        : RadioButtonControl(clock)
    {
        skinData.kind = RadioSkinData::horizontalKind;
    }
};
} // namespace Korvel::UI
