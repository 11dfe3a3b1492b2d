#pragma once

#include "ui/controls/ButtonControl.h"

namespace Korvel::UI
{
// An on/off switch: a click toggles it.
class ToggleButtonControl : public ButtonControl
{
};
} // namespace Korvel::UI
