/*
 * Computes where a dropdown's arrows go next: the menu is flattened into a list of distinct ids,
 * and a step moves through that list by position, not by id value.
 */
#include "ui/controls/DropdownSteps.h"

#include <algorithm>

namespace Korvel::UI
{
std::vector<int> distinctItemIds(const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    // `true` makes the iterator descend into sub-menus.
    for (juce::PopupMenu::MenuItemIterator items(menu, true); items.next();)
    {
        const int id = items.getItem().itemID;
        // Sub-menu entries, separators and headings carry id 0.
        if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

int steppedItemId(const juce::PopupMenu& menu, int selectedId, int step)
{
    const auto ids = distinctItemIds(menu);
    if (ids.empty()) return 0;

    const auto count = static_cast<int>(ids.size());
    const auto found = std::find(ids.begin(), ids.end(), selectedId);
    if (selectedId == 0 || found == ids.end()) return step > 0 ? ids.front() : ids.back();

    const auto at = static_cast<int>(found - ids.begin());
    // In C++ the remainder of a negative number is negative, hence the added count: from position
    // 0 of 5 a step of -1 gives -1, then 4, the last stop.
    return ids[static_cast<std::size_t>(((at + step) % count + count) % count)];
}
} // namespace Korvel::UI
