/*
 * A dropdown is bound to a choice parameter, and its menu, its sub-menu colours and its next arrow
 * are checked against the paths a delegate supplies. The paths must be filled in before bind(),
 * because binding is when the control asks for them. After that the tests read the combo box's
 * root menu, or step with the arrow while the message loop runs.
 */
#include "EditingTestKit.h"

#include "ui/controls/ParameterDropdownListControl.h"
#include "ui/layout/Colors.h"
#include "ui/layout/Container.h"
#include "ui/skin/JuceColour.h"
#include "ui/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace kit = Korvel::Test;

namespace Korvel::UI::Testing
{
namespace
{
using Stage = Design::ParameterPathStage;
using Paths = std::set<std::vector<Stage>>;

// The control factory's part: where each parameter's controls stand.
class LayoutPaths : public ParameterDropdownListControl::Delegate
{
public:
    Paths getUiPathsForParameter(std::string parameterId) override
    {
        // The names are recorded in the order of the calls, so a test can see which parameters
        // were asked about, in which order and how often.
        asked.push_back(parameterId);
        const auto found = paths.find(parameterId);
        // A name without an entry gives an empty set, which puts the value at the top level of the
        // menu.
        return found != paths.end() ? found->second : Paths();
    }

    std::map<std::string, Paths> paths;
    std::vector<std::string> asked;
};

struct DestinationDropdown
{
    // The parameter starts at index 0, so the first string is the value shown right after binding.
    explicit DestinationDropdown(juce::StringArray values)
        : parameter(juce::ParameterID("Destination", 1), "Destination", values, 0)
    {
        dropdown = std::make_unique<ParameterDropdownListControl>(&layout);
    }

    void bind()
    {
        // Only the parameter pointer is filled in. The data and the container are locals that end
        // with this call, so the control must not hold on to them.
        DSP::AudioParameterData entry;
        entry.audioParameter = &parameter;
        DSP::ParametersData data(entry);
        Container container;
        dropdown->initControl(nullptr, container, data);
    }

    // The shown text after each of `count` steps forward.
    std::vector<juce::String> stepForward(int count)
    {
        std::vector<juce::String> shown;
        for (int i = 0; i < count; ++i)
        {
            // The index is noted first because the click takes effect through the message loop.
            // The wait ends when the index differs, so every step has to lead to another value.
            const int before = parameter.getIndex();
            dropdown->getNextButton()->getButton().onClick();
            kit::runMessageLoopUntil([&] { return parameter.getIndex() != before; });
            shown.push_back(dropdown->getComboBox().getText());
        }
        return shown;
    }

    // The dropdown points at the layout and is bound to the parameter. Declared last, it is
    // destroyed first, while both still exist.
    LayoutPaths layout;
    juce::AudioParameterChoice parameter;
    std::unique_ptr<ParameterDropdownListControl> dropdown;
};
} // namespace

TEST(ParameterDropdownListControl, FilesTheValuesInTheLayoutsColouredSubMenus)
{
    DestinationDropdown destination({"None", "DelayTime", "FilterCutoff"});
    // The braces nest as a set of paths, a path of stages, and a stage of name and colour.
    destination.layout.paths = {
        {"DelayTime", {{{"Delay", Colors::blue}, {"Time", Colors::blue}}}},
        {"FilterCutoff",
         {{{"Effects", Colors::orange}, {"Filter", Colors::yellow}, {"Cutoff", Colors::yellow}}}},
    };
    destination.bind();
    // Every choice is asked about once and in the parameter's order, including "None", for which
    // the layout has nothing.
    EXPECT_EQ(destination.layout.asked, (std::vector<std::string>{"None", "DelayTime", "FilterCutoff"}));

    auto& root = *destination.dropdown->getComboBox().getRootMenu();
    std::vector<std::string> texts;
    // This iterator does not enter sub-menus, so the two nested values are missing from the texts
    // and only their outermost titles appear.
    for (juce::PopupMenu::MenuItemIterator items(root); items.next();)
        texts.push_back(items.getItem().text.toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"None", "0|Delay", "2|Effects"}));
    auto& lookAndFeel = destination.dropdown->getLookAndFeelOfList();
    EXPECT_EQ(lookAndFeel.subMenuColours, (std::map<int, juce::Colour>{{0, toJuceColour(Colors::blue)},
                                                                       {1, toJuceColour(Colors::yellow)},
                                                                       {2, toJuceColour(Colors::orange)}}));

    // The popup draws a sub-menu entry in its colour and shows its title.
    juce::PopupMenu::MenuItemIterator items(root);
    // Three calls of next() pass "None" and "0|Delay" and stop at "2|Effects".
    items.next();
    items.next();
    items.next();
    // From the title "2|Effects" the record keeps "Effects" as text, and its colour is the one
    // filed under 2.
    const auto record = lookAndFeel.makeItemRecord({0, 0, 100, 20}, false, items.getItem());
    EXPECT_EQ(record.itemText, "Effects");
    EXPECT_EQ(record.itemColour, toJuceColour(Colors::orange));

    // Bound as a plain dropdown: value 1 shows its display name.
    EXPECT_EQ(destination.dropdown->getComboBox().getText(), "None");
    // The text is read straight after the assignment, without running the message loop, so the box
    // has to follow a change of the parameter at once.
    destination.parameter = 1;
    EXPECT_EQ(destination.dropdown->getComboBox().getText(), "Delay Time");
    // Starting at index 1, three steps visit index 2, wrap to 0 and return to 1.
    EXPECT_EQ(destination.stepForward(3), (std::vector<juce::String>{"Filter Cutoff", "None", "Delay Time"}));
}

TEST(ParameterDropdownListControl, AValueShownInTwoPlacesIsOneStopOfTheArrows)
{
    DestinationDropdown destination({"None", "Mix", "Gain"});
    destination.layout.paths = {
        {"Mix",
         {{{"Main", Colors::blue}, {"Mix", Colors::blue}},
          {{"Output", Colors::green}, {"Mix", Colors::green}}}},
        {"Gain", {{{"Main", Colors::blue}, {"Gain", Colors::blue}}}},
    };
    destination.bind();
    // Items inside sub-menus are counted too: "None", Mix in two places and Gain make 4 items for
    // 3 values.
    EXPECT_EQ(destination.dropdown->getComboBox().getNumItems(), 4);

    // Every value once per round, never trapped between Mix's two places.
    EXPECT_EQ(destination.stepForward(4), (std::vector<juce::String>{"Mix", "Gain", "None", "Mix"}));

    // Either place of Mix sets the same value.
    destination.dropdown->getComboBox().setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(destination.parameter.getIndex(), 1);
}

TEST(ParameterDropdownListControl, WithoutPathsAFlatGreyList)
{
    DestinationDropdown destination({"None", "Other"});
    destination.bind();
    auto& root = *destination.dropdown->getComboBox().getRootMenu();
    int count = 0;
    for (juce::PopupMenu::MenuItemIterator items(root); items.next(); ++count)
    {
        EXPECT_EQ(items.getItem().subMenu, nullptr);
        EXPECT_EQ(items.getItem().colour, toJuceColour(Colors::lightGrey));
    }
    // The count makes sure the checks inside the loop ran for both values.
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(destination.dropdown->getLookAndFeelOfList().subMenuColours.empty());
}
} // namespace Korvel::UI::Testing
