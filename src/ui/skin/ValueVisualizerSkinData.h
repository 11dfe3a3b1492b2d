#pragma once

#include "ui/skin/ContainerSkinData.h"

#include <cstddef>

namespace Korvel::UI
{
// The last five fields come unchanged from the control's visualised values and go back to 0 and null when
// the visualisation ends.
struct ValueVisualizerSkinData : ContainerSkinData
{
    std::size_t numValues = 0;
    // Not owned: valid until the control's next visualisation call.
    const float* values = nullptr;
    // The values at the bottom and top edges, and the one every bar grows from.
    float minimum = 0.0f;
    float maximum = 0.0f;
    float origin = 0.0f;
};
} // namespace Korvel::UI
