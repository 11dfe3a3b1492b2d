#pragma once

#include "ui/skin/ContainerSkinData.h"

namespace Korvel::UI
{
// One key of the on-screen keyboard; `click` is how far it is pressed.
struct KeyboardSkinData : ContainerSkinData
{
    bool isBlack = false;
};
} // namespace Korvel::UI
