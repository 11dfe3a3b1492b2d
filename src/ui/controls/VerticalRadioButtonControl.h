#pragma once

#include "ui/controls/RadioButtonControl.h"

namespace Korvel::UI
{
// A column of choices, top to bottom.
class VerticalRadioButtonControl : public RadioButtonControl
{
public:
    explicit VerticalRadioButtonControl(const AnimationClock& clock = AnimationClock::system())
        : RadioButtonControl(clock)
    {
        skinData.kind = RadioSkinData::verticalKind;
    }
};
} // namespace Korvel::UI
