#pragma once

#include "ui/displays/Wheel.h"

namespace Korvel::UI
{
// Stays where it is left; starts at the bottom.
class ModWheel : public Wheel
{
public:
    explicit ModWheel(Listener* listener) : Wheel(listener) {}
};
} // namespace Korvel::UI
