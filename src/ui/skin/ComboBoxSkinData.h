#pragma once

#include "ui/skin/ContainerSkinData.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
struct ComboBoxSkinData : ContainerSkinData
{
    // Not owned; its current text is drawn.
    juce::ComboBox* comboBox = nullptr;
};
} // namespace Korvel::UI
