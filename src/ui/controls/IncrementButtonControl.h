#pragma once

#include "ui/controls/ButtonControl.h"

namespace Korvel::UI
{
// A button that steps its parameter; the skin keeps it in the off look whatever its state.
class IncrementButtonControl : public ButtonControl
{
public:
    IncrementButtonControl() { skinData.kind = ButtonSkinData::incrementKind; }
};
} // namespace Korvel::UI
