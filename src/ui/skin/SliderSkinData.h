#pragma once

#include "ui/skin/ContainerSkinData.h"
#include "ui/skin/icons/Icon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

namespace Korvel::UI
{
struct SliderSkinData : ContainerSkinData
{
    // Visualised values, one per channel; not owned.
    std::size_t numValues = 0;
    const float* values = nullptr;
    // May be empty: the value text is drawn instead.
    std::shared_ptr<Icon> icon;
    // Not owned. The skin reads its value, range, rotary angles, value text and bounds.
    juce::Slider* slider = nullptr;
};
} // namespace Korvel::UI
