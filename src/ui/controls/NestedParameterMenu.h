#pragma once

#include "ui/layout/Design.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Korvel::UI
{
// The menu of a choice parameter whose values name other parameters: each value is filed under the titles of
// the sections and boxes in which that parameter's controls stand, in their colours, so the menu follows the
// layout the user sees. Sub-menu entries read "<number>|<title>"; the number keys the entry's colour.
// Message thread.
class NestedParameterMenu
{
public:
    using Stage = Design::ParameterPathStage;
    using Path = std::vector<Stage>;
    using Paths = std::set<Path>;

    // One place of one value: its item id and the titles down to it, the last one the value itself.
    struct IndexedParameterPath
    {
        int index = 0;
        Path path;
    };

    // One node of the tree under construction.
    struct Menu
    {
        juce::PopupMenu popupMenu;
        // Children by title: only a lookup, their order is that of `subMenuStages`.
        std::map<juce::String, std::unique_ptr<Menu>> subMenus;
        // One stage per child, in order of first appearance: position and colour of each child.
        std::vector<Stage> subMenuStages;
        // The values listed in this node: item id and the stage that names and colours it.
        std::vector<std::pair<int, Stage>> items;
    };

    // `rootMenu`: what the box already lists, kept first.
    explicit NestedParameterMenu(const juce::PopupMenu& rootMenu);

    // The next value (item ids 1, 2, 3 ... in call order) with every path at which its parameter's controls
    // stand, outermost title first. No paths: a top-level item in light grey.
    void addValue(const std::string& valueText, const Paths& paths);

    // Builds the tree, once; sub-menus are numbered from 0 in post-order.
    juce::PopupMenu build();
    // Colour of each numbered sub-menu, once built.
    const std::map<int, juce::Colour>& getSubMenuColours() const { return subMenuColours; }

    // "DelayTime" -> "Delay Time", "LFO1" -> "LFO 1", "2Pole" -> " 2 Pole": the rule parameter names follow.
    static juce::String displayName(const std::string& name);

private:
    void populateMenu(Menu* menu, int& subMenuNumber);
    static Menu& childOf(Menu& menu, const juce::String& name);

    Menu root;
    std::vector<IndexedParameterPath> entries;
    std::size_t maximumDepth = 0;
    int nextId = 1;
    std::map<int, juce::Colour> subMenuColours;
};
} // namespace Korvel::UI
