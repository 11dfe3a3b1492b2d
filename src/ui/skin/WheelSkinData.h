#pragma once

#include "ui/skin/ContainerSkinData.h"

namespace Korvel::UI
{
// One pitch or modulation wheel.
struct WheelSkinData : ContainerSkinData
{
    // 0 bottom, 1 top.
    float value = 0.0f;
};
} // namespace Korvel::UI
