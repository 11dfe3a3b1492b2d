#pragma once

#include "ui/skin/ContainerSkinData.h"
#include "ui/skin/icons/Icon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace Korvel::UI
{
struct ButtonSkinData : ContainerSkinData
{
    enum Kind
    {
        plainKind = 0, // plain or toggle button
        incrementKind = 1,
        systemKind = 2 // header and footer buttons
    };

    // Visualised values, one per channel, 0..1; not owned.
    std::size_t numValues = 0;
    const float* values = nullptr;
    int kind = plainKind;
    // Optional: the first for the off state, the last for the on state.
    std::vector<juce::String> texts;
    std::vector<std::shared_ptr<Icon>> icons;
    // Not owned. Its name is the default text; its toggle state picks text, icon and look.
    juce::Button* button = nullptr;
};
} // namespace Korvel::UI
