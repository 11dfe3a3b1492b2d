#pragma once

#include "ui/skin/SizeReferenceComponent.h"
#include "ui/support/RecordingSkin.h"

namespace Korvel::UI::Testing
{
// A recording skin over a size reference laid out at `unit` pixels per unit (its height 360 × unit), so the
// scaled font size is 12 × unit, the margin 2 × unit and the border 1.5 × unit.
struct RecordingSkinAtUnit
{
    explicit RecordingSkinAtUnit(float unit = 1.0f)
    {
        sizes.setSize(10, static_cast<int>(360.0f * unit));
    }

    SizeReferenceComponent sizes;
    Test::RecordingSkin skin{&sizes};
};
} // namespace Korvel::UI::Testing
