/*
 * Menus are built from value names and their sub-menu paths, flattened to text lines and compared
 * with the expected listing. Each case adds its values in order, calls build() and then hands the
 * result to describe, distinctItemIds or steppedItemId. The sub-menu colours are read from the
 * builder itself, after build(). The last case steps through plain JUCE menus and needs no
 * builder.
 */
#include "ui/controls/NestedParameterMenu.h"
#include "ui/controls/DropdownSteps.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Korvel::UI
{
namespace
{
using Stage = Design::ParameterPathStage;
using Path = NestedParameterMenu::Path;

// One line per entry, the way a test reads a menu: "<id> <text> #<argb>" for values, "[<text>]" with the
// sub-menu's lines indented below it.
void describe(const juce::PopupMenu& menu, std::vector<std::string>& lines, const std::string& indent = "")
{
    // The iterator starts in front of the first item, so next() has to run before getItem(). It
    // stays on one level, and the recursion below goes into sub-menus so that each level gets its
    // own indent.
    for (juce::PopupMenu::MenuItemIterator items(menu); items.next();)
    {
        const auto& item = items.getItem();
        if (item.subMenu != nullptr)
        {
            // The text is taken raw, so a sub-menu's number and bar, as in "0|Delay", are part of
            // what the tests compare.
            lines.push_back(indent + "[" + item.text.toStdString() + "]");
            describe(*item.subMenu, lines, indent + "  ");
        }
        else
        {
            // The alpha is included, so an item that was given no colour reads #00000000 and can't
            // be mistaken for opaque black.
            lines.push_back(indent + std::to_string(item.itemID) + " " + item.text.toStdString() + " #" +
                            item.colour.toDisplayString(true).toStdString());
        }
    }
}

std::vector<std::string> describe(const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;
    describe(menu, lines);
    return lines;
}

// Formats an expected colour exactly as describe formats an item's colour, so that both sides
// compare as plain strings.
std::string hex(Color colour)
{
    return toJuceColour(colour).toDisplayString(true).toStdString();
}
} // namespace

TEST(NestedParameterMenu, WorkedExampleNestsValuesAndNumbersSubMenusInPostOrder)
{
    // Braces are needed here: with parentheses the line would declare a function instead of a
    // menu.
    NestedParameterMenu menu{juce::PopupMenu()};
    menu.addValue("None", {});
    menu.addValue("DelayTime", {Path{{"Delay", Colors::blue}, {"Time", Colors::blue}}});
    // Three stages make two levels of sub-menus. The last stage only lends its colour to the item,
    // whose text comes from the value's name.
    menu.addValue(
        "FilterCutoff",
        {Path{{"Effects", Colors::orange}, {"Filter", Colors::yellow}, {"Cutoff", Colors::yellow}}});
    const auto built = menu.build();

    // A sub-menu gets its number once everything nested in it has one: Delay is 0, then Filter 1,
    // and Effects, which holds Filter, 2. Item ids count the addValue calls from 1 instead.
    EXPECT_EQ(describe(built), (std::vector<std::string>{
                                   "1 None #" + hex(Colors::lightGrey),
                                   "[0|Delay]",
                                   "  2 Delay Time #" + hex(Colors::blue),
                                   "[2|Effects]",
                                   "  [1|Filter]",
                                   "    3 Filter Cutoff #" + hex(Colors::yellow),
                               }));
    // The keys are the numbers in front of the bar in the sub-menu titles, which is how a title is
    // matched to its colour later.
    EXPECT_EQ(menu.getSubMenuColours(), (std::map<int, juce::Colour>{{0, toJuceColour(Colors::blue)},
                                                                     {1, toJuceColour(Colors::yellow)},
                                                                     {2, toJuceColour(Colors::orange)}}));
    EXPECT_EQ(distinctItemIds(built), (std::vector<int>{1, 2, 3}));
}

TEST(NestedParameterMenu, DisplayNamesBreakAtCapitalsAndDigits)
{
    struct Case
    {
        std::string name;
        std::string shown;
    };
    // The run of capitals in "LFO1" stays together and only the digit is split off. A leading
    // digit does get a space in front, a leading capital does not, and an empty name stays empty.
    for (const auto& c : {Case{"DelayTime", "Delay Time"}, Case{"LFO1", "LFO 1"}, Case{"2Pole", " 2 Pole"},
                          Case{"Gain", "Gain"}, Case{"", ""}})
        EXPECT_EQ(NestedParameterMenu::displayName(c.name).toStdString(), c.shown) << c.name;
}

TEST(NestedParameterMenu, SubMenusFollowFirstAppearanceAndTheFirstColourHolds)
{
    NestedParameterMenu menu{juce::PopupMenu()};
    // Zeta reached first, then Alpha; Zeta's second stage comes in another colour and changes nothing.
    menu.addValue("A", {Path{{"Zeta", Colors::red}, {"A", Colors::red}}});
    menu.addValue("B", {Path{{"Alpha", Colors::green}, {"B", Colors::green}}});
    menu.addValue("C", {Path{{"Zeta", Colors::mauve}, {"C", Colors::mauve}}});
    // One stage: a top-level item in that stage's colour.
    menu.addValue("D", {Path{{"Own", Colors::orange}}});
    const auto built = menu.build();

    // Values of a level come before its sub-menus, so D leads although it was added last. It still
    // has id 4, because ids follow the order of adding and not the place in the menu.
    EXPECT_EQ(describe(built), (std::vector<std::string>{
                                   "4 D #" + hex(Colors::orange),
                                   "[0|Zeta]",
                                   "  1 A #" + hex(Colors::red),
                                   "  3 C #" + hex(Colors::mauve),
                                   "[1|Alpha]",
                                   "  2 B #" + hex(Colors::green),
                               }));
    // Item C shows its own mauve, while the sub-menu it was filed in keeps the red it was created
    // with.
    EXPECT_EQ(menu.getSubMenuColours().at(0), toJuceColour(Colors::red));
    // Depth first: the root's values, then each sub-menu's.
    EXPECT_EQ(distinctItemIds(built), (std::vector<int>{4, 1, 3, 2}));
}

TEST(NestedParameterMenu, NoPathsGiveAFlatLightGreyListAfterWhatTheBoxHeld)
{
    juce::PopupMenu held;
    // The held item's id is left alone and does not shift the new ones, which start at 1 all the
    // same.
    held.addItem(7, "Held");
    NestedParameterMenu menu{held};
    menu.addValue("None", {});
    menu.addValue("Other", {});
    EXPECT_EQ(describe(menu.build()), (std::vector<std::string>{
                                          "7 Held #00000000",
                                          "1 None #" + hex(Colors::lightGrey),
                                          "2 Other #" + hex(Colors::lightGrey),
                                      }));
    EXPECT_TRUE(menu.getSubMenuColours().empty());
}

TEST(NestedParameterMenu, AValueWithTwoPathsIsListedTwiceAndSteppedOnce)
{
    NestedParameterMenu menu{juce::PopupMenu()};
    menu.addValue("None", {});
    // Both places carry id 2, so choosing either one selects the same value.
    menu.addValue("Mix", {Path{{"Main", Colors::blue}, {"Mix", Colors::blue}},
                          Path{{"Output", Colors::green}, {"Mix", Colors::green}}});
    menu.addValue("Gain", {Path{{"Main", Colors::blue}, {"Gain", Colors::blue}}});
    const auto built = menu.build();

    EXPECT_EQ(describe(built), (std::vector<std::string>{
                                   "1 None #" + hex(Colors::lightGrey),
                                   "[0|Main]",
                                   "  2 Mix #" + hex(Colors::blue),
                                   "  3 Gain #" + hex(Colors::blue),
                                   "[1|Output]",
                                   "  2 Mix #" + hex(Colors::green),
                               }));

    // A whole round forward and back meets every value once, never trapped between Mix's two places.
    for (const int step : {1, -1})
    {
        std::vector<int> met;
        int id = 0;
        // Id 0 stands for nothing selected, and each result is the start of the next step. Three
        // values need three steps, and the fourth shows the wrap.
        for (int i = 0; i < 4; ++i)
            met.push_back(id = steppedItemId(built, id, step));
        // In menu order the ids are 1, 2, 3, 2. If the second 2 counted as a stop, going forward
        // from 3 would reach 2, whose first place leads to 3 again, and 1 would never be met.
        EXPECT_EQ(met, step > 0 ? (std::vector<int>{1, 2, 3, 1}) : (std::vector<int>{3, 2, 1, 3}));
    }
}

TEST(NestedParameterMenu, AParameterWithoutValuesLeavesTheMenuAsItWas)
{
    juce::PopupMenu held;
    held.addItem(1, "Held");
    NestedParameterMenu menu{held};
    EXPECT_EQ(describe(menu.build()), (std::vector<std::string>{"1 Held #00000000"}));
}

TEST(DropdownSteps, ArrowsWrapAndStartAtTheEnds)
{
    juce::PopupMenu three;
    for (int id = 1; id <= 3; ++id)
        three.addItem(id, "Item " + juce::String(id));

    struct Case
    {
        int selected;
        int step;
        int expected;
    };
    // Id 9 is not in the menu and acts like 0: a step forward from it gives the first item. From 3
    // forward the step wraps to 1, and from 1 back it wraps to 3.
    for (const auto& c : {Case{3, 1, 1}, Case{1, -1, 3}, Case{0, 1, 1}, Case{0, -1, 3}, Case{2, 1, 3},
                          Case{2, -1, 1}, Case{9, 1, 1}})
        EXPECT_EQ(steppedItemId(three, c.selected, c.step), c.expected)
            << "from " << c.selected << " by " << c.step;

    // With nothing to step to the result is 0, even when the id passed in was 2.
    EXPECT_EQ(steppedItemId(juce::PopupMenu(), 0, 1), 0);
    EXPECT_EQ(steppedItemId(juce::PopupMenu(), 2, -1), 0);
}
} // namespace Korvel::UI
