#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Korvel::UI
{
// The stops of a dropdown's arrows: every item id once, in depth-first menu order (the order JUCE counts a
// combo box's items in). A value filed in two sub-menus is one stop, else stepping would turn back at its
// second place.
std::vector<int> distinctItemIds(const juce::PopupMenu& menu);

// The id one stop after (`step` 1) or before (`step` -1) `selectedId`, wrapping at both ends. With nothing
// selected (or an id not in the menu) forward gives the first stop and back the last; 0 for an empty menu.
int steppedItemId(const juce::PopupMenu& menu, int selectedId, int step);
} // namespace Korvel::UI
