#pragma once

#include "ui/controls/RadioButtonControl.h"

namespace Korvel::UI
{
// The page tabs of a container with pages, left to right.
class PageRadioButtonControl : public RadioButtonControl
{
public:
    explicit PageRadioButtonControl(const AnimationClock& clock = AnimationClock::system())
        : RadioButtonControl(clock)
    {
        skinData.kind = RadioSkinData::pageSelectorKind;
    }
};
} // namespace Korvel::UI
