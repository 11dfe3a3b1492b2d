#include "ui/controls/NestedParameterMenu.h"

#include "dsp/framework/ParameterBase.h"
#include "ui/layout/Colors.h"

#include <algorithm>

namespace Korvel::UI
{
namespace
{
juce::String fromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

juce::Colour colourOf(const Design::ParameterPathStage& stage)
{
    // The bytes as they are: an unset colour of a path is still the colour it holds.
    return juce::Colour(stage.colour.argb());
}
} // namespace

NestedParameterMenu::NestedParameterMenu(const juce::PopupMenu& rootMenu)
{
    root.popupMenu = rootMenu;
}

juce::String NestedParameterMenu::displayName(const std::string& name)
{
    return fromUtf8(DSP::ParameterBase::displayNameFromId(name));
}

void NestedParameterMenu::addValue(const std::string& valueText, const Paths& paths)
{
    const int id = nextId++;
    if (paths.empty())
    {
        entries.push_back({id, {Stage{valueText, Colors::lightGrey}}});
        maximumDepth = std::max<std::size_t>(maximumDepth, 1);
        return;
    }
    for (const auto& path : paths)
    {
        // A path names at least the control's own place; an empty one would file the value nowhere.
        auto named = path.empty() ? Path{Stage{valueText, Colors::lightGrey}} : path;
        named.back().name = valueText;
        maximumDepth = std::max(maximumDepth, named.size());
        entries.push_back({id, std::move(named)});
    }
}

NestedParameterMenu::Menu& NestedParameterMenu::childOf(Menu& menu, const juce::String& name)
{
    auto& child = menu.subMenus[name];
    if (child == nullptr) child = std::make_unique<Menu>();
    return *child;
}

juce::PopupMenu NestedParameterMenu::build()
{
    // One pass per depth, so that every node lists its sub-menus in the order the values first reach them.
    for (std::size_t depth = 0; depth < maximumDepth; ++depth)
    {
        for (const auto& entry : entries)
        {
            const auto length = entry.path.size();
            if (length < depth + 1) continue;

            Menu* node = &root;
            for (std::size_t stage = 0; stage < depth; ++stage)
                node = &childOf(*node, fromUtf8(entry.path[stage].name));

            const auto& stage = entry.path[depth];
            if (length == depth + 1)
            {
                node->items.emplace_back(entry.index, stage);
            }
            else
            {
                // A second stage of the same title adds nothing: the first one's colour holds.
                const bool known = std::any_of(node->subMenuStages.begin(), node->subMenuStages.end(),
                                               [&](const Stage& s) { return s.name == stage.name; });
                if (!known)
                {
                    node->subMenuStages.push_back(stage);
                    childOf(*node, fromUtf8(stage.name));
                }
            }
        }
    }

    int subMenuNumber = 0;
    populateMenu(&root, subMenuNumber);
    return root.popupMenu;
}

void NestedParameterMenu::populateMenu(Menu* menu, int& subMenuNumber)
{
    for (const auto& [id, stage] : menu->items)
        menu->popupMenu.addColouredItem(id, displayName(stage.name), colourOf(stage), true, false);

    for (const auto& stage : menu->subMenuStages)
    {
        auto& child = childOf(*menu, fromUtf8(stage.name));
        // Deeper sub-menus first: their numbers come before their parent's.
        populateMenu(&child, subMenuNumber);
        menu->popupMenu.addSubMenu(juce::String(subMenuNumber) + "|" + displayName(stage.name),
                                   child.popupMenu);
        subMenuColours[subMenuNumber] = colourOf(stage);
        ++subMenuNumber;
    }
}
} // namespace Korvel::UI
