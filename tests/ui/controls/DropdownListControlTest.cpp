/*
 * Exercises the whole dropdown, with its combo box, arrows, skin drawing and parameter binding,
 * mostly through a BoundDropdown that has its own processor, skin and listener. A pick or an arrow
 * click is told only once the message loop runs, so those tests wait for it, whereas a parameter
 * change shows at once. The listener gets zero-based indices, one less than the combo box ids, and
 * -1 when a selection is lost. Where setup may already have told the listener something, its
 * record is cleared first.
 */
#include "EditingTestKit.h"

#include "ui/controls/DropdownListControl.h"
#include "ui/layout/Colors.h"
#include "ui/layout/Container.h"
#include "ui/skin/JuceColour.h"
#include "ui/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kit = Korvel::Test;

namespace Korvel::UI::Testing
{
namespace
{
using kit::Gain;
using kit::Mode;

// Keeps every index in the order told, so that a doubled call shows up as well as a missing one.
class RecordingListener : public DropdownListControl::Listener
{
public:
    void dropdownValueChanged(int index) override { indices.push_back(index); }
    std::vector<int> indices;
};

// Painted as if on screen, so every paint goes through.
class ShownDropdown : public DropdownListControl
{
public:
    using DropdownListControl::DropdownListControl;
    bool isDisplayed() const override { return true; }
};

// A dropdown bound to Mode (A, B, C) of its own processor, with the skin at one unit per pixel (font size
// 12, margin 2) and a listener.
struct BoundDropdown
{
    explicit BoundDropdown(bool withHistory = true)
    {
        // Skin, history and listener are in place before initControl, so the binding finds them
        // from the start. The listener can therefore hear calls made during setup.
        dropdown.setSkin(&at.skin);
        if (withHistory) dropdown.setHistoryManager(&fixture.history());
        dropdown.listener = &listener;
        DSP::ParametersData data(fixture.entry(Mode));
        Container container;
        container.color = Colors::green;
        dropdown.initControl(nullptr, container, data);
        dropdown.setSize(200, 40);
    }

    // Nothing told while the dropdown is torn down may reach the listener.
    ~BoundDropdown() { dropdown.listener = nullptr; }

    // An earlier undo step that what follows must not join.
    void anEarlierStep()
    {
        fixture.history().beginNewStep();
        fixture.setPlain(Gain, 1.5f);
    }

    // Members are destroyed in reverse order: the dropdown goes first, while the listener, skin
    // and processor it points to still exist.
    ProcessorWithHistory fixture;
    RecordingSkinAtUnit at{1.0f};
    RecordingListener listener;
    ShownDropdown dropdown{false, false};
};

// Needs a component that already has a size, since the image takes its width and height from it.
// The callers ignore the image and look at the skin's records or the redraw mark instead.
juce::Image paint(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}
} // namespace

TEST(DropdownListControl, ArrowsWrapAndAreToldAfterTheCurrentMessageAsOneUndoStep)
{
    struct Case
    {
        int selected; // 0: nothing shown
        float value;  // of the parameter behind it
        bool next;
        int expected;
    };
    // Next from C (id 3) wraps to A, and previous from A wraps to C. With nothing shown, next
    // takes the first item and previous the last. Each starting value differs from the target, so
    // the step is a real parameter change: the third case moves Mode from 2 to 0.
    for (const auto& c :
         {Case{3, 2.0f, true, 1}, Case{1, 0.0f, false, 3}, Case{0, 2.0f, true, 1}, Case{0, 0.0f, false, 3}})
    {
        SCOPED_TRACE(testing::Message() << "from " << c.selected << (c.next ? ", next" : ", previous"));
        BoundDropdown bound;
        bound.fixture.setPlain(Mode, c.value);
        // Silent, so the parameter keeps its value while the box shows nothing.
        if (c.selected == 0) bound.dropdown.getComboBox().setSelectedId(0, juce::dontSendNotification);
        ASSERT_EQ(bound.dropdown.getComboBox().getSelectedId(), c.selected);
        bound.listener.indices.clear();
        bound.anEarlierStep();
        const int steps = bound.fixture.history().getStepCount();
        // Made after the setup changes, so it counts only what the arrow causes.
        HostEar ear(bound.fixture.host(Mode));

        auto* arrow = c.next ? bound.dropdown.getNextButton() : bound.dropdown.getPreviousButton();
        // The handler is called directly, so any delay in telling comes from the dropdown and not
        // from a simulated click.
        arrow->getButton().onClick();
        // Not yet: a step is told after the current message, as a pick from the popup is.
        EXPECT_TRUE(bound.listener.indices.empty());
        EXPECT_EQ(ear.changes, 0);

        ASSERT_TRUE(kit::runMessageLoopUntil([&] { return !bound.listener.indices.empty(); }));
        EXPECT_EQ(bound.dropdown.getComboBox().getSelectedId(), c.expected);
        EXPECT_EQ(bound.listener.indices, std::vector<int>{c.expected - 1});
        EXPECT_EQ(bound.fixture.plain(Mode), static_cast<float>(c.expected - 1));
        EXPECT_EQ(ear.begins, 1);
        EXPECT_EQ(ear.ends, 1);
        EXPECT_EQ(bound.fixture.history().getStepCount(), steps + 1);
    }

    // An empty box does nothing.
    ShownDropdown empty(false, false);
    RecordingListener listener;
    empty.listener = &listener;
    empty.getNextButton()->getButton().onClick();
    empty.getPreviousButton()->getButton().onClick();
    // There is no event to wait for, so the loop runs for a fixed time to let a deferred call turn
    // up.
    kit::runMessageLoopFor(50);
    EXPECT_EQ(empty.getComboBox().getSelectedId(), 0);
    EXPECT_TRUE(listener.indices.empty());
    // The listener was declared after the dropdown and is destroyed before it, so the pointer must
    // be cleared first.
    empty.listener = nullptr;
}

TEST(DropdownListControl, AParameterChangeSelectsAndTellsWithoutWritingBack)
{
    BoundDropdown bound;
    bound.listener.indices.clear();
    HostEar ear(bound.fixture.host(Mode));
    // Painting clears the redraw mark, so the mark found later can only come from the parameter
    // change.
    paint(bound.dropdown);
    ASSERT_FALSE(bound.dropdown.isMarkedForRedraw());

    bound.fixture.setPlain(Mode, 2.0f);
    EXPECT_EQ(bound.dropdown.getComboBox().getSelectedId(), 3);
    EXPECT_EQ(bound.listener.indices, std::vector<int>{2});
    EXPECT_EQ(ear.begins, 0);
    EXPECT_TRUE(bound.dropdown.isMarkedForRedraw());

    // The value shown already: nothing.
    bound.fixture.host(Mode).sendValueChangedMessageToListeners(bound.fixture.host(Mode).getValue());
    kit::runMessageLoopFor(50);
    EXPECT_EQ(bound.listener.indices, std::vector<int>{2});
}

TEST(DropdownListControl, APickIsOneGestureAndOneUndoStepAndOneGestureWithoutHistory)
{
    for (const bool withHistory : {true, false})
    {
        SCOPED_TRACE(withHistory ? "with history" : "without history");
        BoundDropdown bound(withHistory);
        bound.anEarlierStep();
        const int steps = bound.fixture.history().getStepCount();
        HostEar ear(bound.fixture.host(Mode));

        // The default notification is asynchronous, so the parameter moves only when the loop
        // runs.
        bound.dropdown.getComboBox().setSelectedId(2); // as the popup does when closed on an item
        ASSERT_TRUE(kit::runMessageLoopUntil([&] { return bound.fixture.plain(Mode) == 1.0f; }));
        EXPECT_EQ(ear.begins, 1);
        EXPECT_EQ(ear.ends, 1);
        // Without a history manager the pick still reaches the parameter but opens no undo step of
        // its own.
        EXPECT_EQ(bound.fixture.history().getStepCount(), withHistory ? steps + 1 : steps);
    }
}

TEST(DropdownListControl, ABlockMenuTellsEachPickOnceAndThenShowsNothing)
{
    RecordingSkinAtUnit at(1.0f);
    // With both flags set the box acts as a menu: a pick is told and the selection returns to id
    // 0. The same entry can then be picked again, which a combo box would otherwise ignore as no
    // change.
    ShownDropdown menu(true, true);
    menu.setSkin(&at.skin);
    RecordingListener listener;
    menu.listener = &listener;
    const auto red = toJuceColour(Colors::red), green = toJuceColour(Colors::green),
               blue = toJuceColour(Colors::blue), mauve = toJuceColour(Colors::mauve);
    menu.addItems({{"Low Pass", red}, {"High Pass", green}, {"Gate", blue}, {"Dust", mauve}});

    int id = 0;
    // Ids count from 1 in the order the items were added, so id - 1 finds the colour each was
    // given.
    for (juce::PopupMenu::MenuItemIterator items(*menu.getComboBox().getRootMenu()); items.next();)
    {
        const auto& item = items.getItem();
        ++id;
        EXPECT_EQ(item.itemID, id);
        EXPECT_TRUE(item.isEnabled);
        EXPECT_FALSE(item.isTicked);
        EXPECT_EQ(item.colour,
                  (std::vector<juce::Colour>{red, green, blue, mauve}[static_cast<std::size_t>(id - 1)]));
    }
    EXPECT_EQ(id, 4);

    menu.getComboBox().setSelectedId(4);
    ASSERT_TRUE(kit::runMessageLoopUntil([&] { return !listener.indices.empty(); }));
    // Keeps the loop going after the first call: the return to id 0 must not be told as a second
    // pick.
    kit::runMessageLoopFor(50);
    EXPECT_EQ(listener.indices, std::vector<int>{3});
    EXPECT_EQ(menu.getComboBox().getSelectedId(), 0);
    EXPECT_EQ(menu.getComboBox().getText(), "");

    // No arrows, nothing of its own drawn, see-through, and the box across the whole width.
    menu.setSize(200, 40);
    EXPECT_FALSE(menu.isOpaque());
    EXPECT_EQ(menu.getNumChildComponents(), 1);
    EXPECT_EQ(menu.getComboBox().getBounds(), juce::Rectangle<int>(0, 8, 200, 24));
    paint(menu);
    EXPECT_EQ(at.skin.comboBox.count, 0);

    menu.addItems({});
    EXPECT_EQ(menu.getComboBox().getNumItems(), 0);
    menu.listener = nullptr;
}

TEST(DropdownListControl, NewItemsClearASelectionAndTellIt)
{
    ShownDropdown unbound(false, false);
    RecordingListener listener;
    unbound.listener = &listener;
    unbound.addItems({{"One", juce::Colour()}, {"Two", juce::Colour()}});
    // Selected silently, so the only call recorded comes from replacing the items.
    unbound.getComboBox().setSelectedId(2, juce::dontSendNotification);
    unbound.addItems({{"Three", juce::Colour()}});
    ASSERT_TRUE(kit::runMessageLoopUntil([&] { return !listener.indices.empty(); }));
    EXPECT_EQ(listener.indices, std::vector<int>{-1});
    EXPECT_EQ(unbound.getComboBox().getNumItems(), 1);
    unbound.listener = nullptr;
}

TEST(DropdownListControl, BoxAndArrowsAreLaidOutFromTheFontSize)
{
    BoundDropdown bound;
    auto& dropdown = bound.dropdown;
    // The box is 24 high, twice the 12-px font, and (40 - 24) / 2 = 8 centres it.
    EXPECT_EQ(dropdown.getComboBox().getBounds(), juce::Rectangle<int>(0, 8, 200, 24));
    // Arrows 0.8 of the 12-px value font, a quarter of their size inside each end, centred on the box.
    EXPECT_EQ(dropdown.getPreviousButton()->getBounds(), juce::Rectangle<int>(2, 15, 9, 9));
    // The arrow size is 0.8 × 12 = 9.6, cut to 9. Its left edge is 200 - 9.6 - 2.4 = 188 and its
    // top 20 - 4.8 = 15.2, cut to 15.
    EXPECT_EQ(dropdown.getNextButton()->getBounds(), juce::Rectangle<int>(188, 15, 9, 9));
    EXPECT_EQ(dropdown.getPreviousButton()->getAngle(), 0.5f);
    EXPECT_EQ(dropdown.getNextButton()->getAngle(), 0.0f);

    // Less than the 24 the box would take, so it gets the full height of 20. The arrow follows the
    // new centre: 10 - 4.8 = 5.2, cut to 5.
    dropdown.setSize(200, 20);
    EXPECT_EQ(dropdown.getComboBox().getBounds(), juce::Rectangle<int>(0, 0, 200, 20));
    EXPECT_EQ(dropdown.getNextButton()->getBounds(), juce::Rectangle<int>(188, 5, 9, 9));
}

TEST(DropdownListControl, DrawsTheBoxThroughTheSkinAndHandsOnColourAndActivity)
{
    BoundDropdown bound;
    auto& dropdown = bound.dropdown;
    const auto green = toJuceColour(Colors::green);
    EXPECT_EQ(dropdown.getLookAndFeelOfList().textColour, green);
    EXPECT_EQ(dropdown.getComboBox().getTitle(), "Mode");

    bound.at.skin.reset();
    paint(dropdown);
    ASSERT_GE(bound.at.skin.comboBox.count, 1);
    const auto& record = bound.at.skin.comboBox.last;
    // The 200 by 40 control less the margin of 2 on each side.
    EXPECT_EQ(record.bounds, juce::Rectangle<float>(2.0f, 2.0f, 196.0f, 36.0f));
    EXPECT_EQ(record.colour, green);
    EXPECT_EQ(record.comboBox, &dropdown.getComboBox());
    EXPECT_EQ(record.activity, 1.0f);

    dropdown.setActivity(0.5f);
    // At half activity the popup list still counts as fully active, while the arrows and the box
    // take the 0.5. At 0 the list goes to 0 as well.
    EXPECT_EQ(dropdown.getLookAndFeelOfList().activity, 1.0f);
    EXPECT_EQ(dropdown.getPreviousButton()->getActivity(), 0.5f);
    EXPECT_EQ(dropdown.getNextButton()->getActivity(), 0.5f);
    // The skin's record changes only with a paint, so the new activity needs another one.
    paint(dropdown);
    EXPECT_EQ(bound.at.skin.comboBox.last.activity, 0.5f);

    dropdown.setActivity(0.0f);
    EXPECT_EQ(dropdown.getLookAndFeelOfList().activity, 0.0f);
    EXPECT_EQ(dropdown.getNextButton()->getActivity(), 0.0f);
}

TEST(DropdownListControl, NeverOpensTheControlEditorAndStaysEmptyWithoutAParameter)
{
    ShownDropdown dropdown(false, false);
    EXPECT_EQ(dropdown.getEditorMode(), UIControl::editorNever);
    // Default-built data carries no parameter, so there are no choices to fill the box with.
    DSP::ParametersData none;
    Container container;
    dropdown.initControl(nullptr, container, none);
    EXPECT_EQ(dropdown.getComboBox().getNumItems(), 0);
}
} // namespace Korvel::UI::Testing
