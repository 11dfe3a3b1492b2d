#pragma once

#include "ui/skin/ContainerSkinData.h"

#include <juce_graphics/juce_graphics.h>

namespace Korvel::UI
{
struct PopupMenuItemSkinData : ContainerSkinData
{
    juce::String itemText;
    // The item's background.
    juce::Colour itemColour;
    // Under the mouse or the keyboard focus.
    bool isHighlighted = false;
    // The box's current choice; the others are drawn darker.
    bool isTicked = false;
    // Draws a chevron.
    bool hasSubMenu = false;
};
} // namespace Korvel::UI
