/*
 * Presses button controls with hand-made mouse events, keys and accessibility actions, and checks
 * what reaches the parameter, the undo history, the host and the skin. Most tests bind a control
 * to a parameter of the test product, act on its inner button, then compare the plain parameter
 * value with the button state and the number of undo steps. The drawing tests need no parameter:
 * they paint once into a recording skin and read back what it was handed. Step counts only mean
 * something from an empty history, so those tests call switchOff() first.
 */
#include "ControlTestKit.h"
#include "EditingTestKit.h"

#include "ui/controls/ArrowButtonControl.h"
#include "ui/controls/IncrementButtonControl.h"
#include "ui/controls/OnOffButtonControl.h"
#include "ui/controls/SystemButtonControl.h"
#include "ui/controls/ToggleButtonControl.h"
#include "ui/controls/TriggerButtonControl.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/MouseEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Korvel;
namespace kit = Korvel::Test;
using kit::FixtureParameter;
using UI::Testing::HostEar;

namespace
{
// A left click on the inner button as JUCE hands it out: the button first, then the mouse listeners (a
// trigger's control among them). `inside` false releases the button away from it.
void click(UI::ButtonControl& control, juce::ModifierKeys buttons = kit::leftButton, bool inside = true)
{
    auto& button = control.getButton();
    const auto down = kit::mouseEvent(button, buttons, {5.0f, 5.0f});
    button.mouseDown(down);
    // Calling mouseDown directly bypasses JUCE's listener dispatch, so the control gets its event
    // by hand, in its own coordinates.
    control.mouseDown(down.getEventRelativeTo(&control));
    const auto up = kit::mouseEvent(
        button, buttons, inside ? juce::Point<float>{5.0f, 5.0f} : juce::Point<float>{500.0f, 5.0f});
    button.mouseUp(up);
    control.mouseUp(up.getEventRelativeTo(&control));
}

// The first half of a click. The button stays held until the caller sends a mouseUp or ends the
// hold in another way.
void press(UI::ButtonControl& control)
{
    const auto down = kit::mouseEvent(control.getButton(), kit::leftButton);
    control.getButton().mouseDown(down);
    control.mouseDown(down.getEventRelativeTo(&control));
}

class ButtonControlTest : public ::testing::Test
{
protected:
    // Binds the control to a parameter of the test product, as the control factory does.
    void bind(UI::ButtonControl& control, FixtureParameter index)
    {
        // data and container end with this call, so a bound control must not keep references to
        // them.
        DSP::ParametersData data(fixture.entry(index));
        UI::Container container;
        // The size matters to click(): (5, 5) has to lie inside the button and (500, 5) outside
        // it.
        control.setSize(40, 20);
        control.setHistoryManager(&fixture.history());
        control.initControl(nullptr, container, data);
    }

    // Enabled off, with an empty history.
    void switchOff()
    {
        fixture.setPlain(kit::Enabled, 0.0f);
        // Cleared after the value is set, so that a step recorded by setting it would not be
        // counted.
        fixture.history().clear();
    }

    UI::Testing::ProcessorWithHistory fixture;
};
} // namespace

TEST_F(ButtonControlTest, AToggleClickIsOneGestureAndOneUndoStep)
{
    switchOff();
    UI::ToggleButtonControl toggle;
    bind(toggle, kit::Enabled);
    // Starts listening after the control is bound, so that only what the click causes is counted.
    HostEar ear(fixture.host(kit::Enabled));
    ASSERT_FALSE(toggle.getState());

    click(toggle);

    EXPECT_EQ(fixture.plain(kit::Enabled), 1.0f);
    EXPECT_TRUE(toggle.getState());
    EXPECT_EQ(fixture.history().getStepCount(), 1);
    EXPECT_EQ(ear.begins, 1);
    EXPECT_EQ(ear.ends, 1);

    // Undo changes the parameter, not the button, so the button state below shows that the control
    // follows its parameter.
    fixture.processor->undo();
    EXPECT_EQ(fixture.plain(kit::Enabled), 0.0f);
    EXPECT_FALSE(toggle.getState());
}

TEST_F(ButtonControlTest, EveryWayOfPressingOpensItsOwnUndoStep)
{
    // Each way after a click: had it not opened a step, its change would join the click's.
    const std::vector<std::pair<const char*, std::function<void(UI::ButtonControl&)>>> ways = {
        {"Return",
         [](UI::ButtonControl& c)
         {
             // Going through juce::Component uses the public declaration of keyPressed, whatever
             // access the button's own class gives it.
             juce::Component& focused = c.getButton();
             focused.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
         }},
        {"accessibility press",
         [](UI::ButtonControl& c) {
             c.getButton().createAccessibilityHandler()->getActions().invoke(
                 juce::AccessibilityActionType::press);
         }},
        {"accessibility toggle",
         [](UI::ButtonControl& c) {
             c.getButton().createAccessibilityHandler()->getActions().invoke(
                 juce::AccessibilityActionType::toggle);
         }},
    };
    for (const auto& [name, way] : ways)
    {
        SCOPED_TRACE(name);
        switchOff();
        UI::ToggleButtonControl toggle;
        bind(toggle, kit::Enabled);
        click(toggle);
        ASSERT_EQ(fixture.history().getStepCount(), 1);

        way(toggle);
        // Return and the press click through the message loop.
        EXPECT_TRUE(kit::runMessageLoopUntil([&] { return !toggle.getState(); }, 20000));
        // The click turned the parameter on as step one and this press turned it off as step two.
        // Joined changes would leave the count at 1.
        EXPECT_EQ(fixture.history().getStepCount(), 2);

        fixture.processor->undo();
        // Undoing the second step alone returns to 1, where the click left it. A joined step would
        // go back to 0.
        EXPECT_EQ(fixture.plain(kit::Enabled), 1.0f);
    }
}

TEST_F(ButtonControlTest, ARightClickChangesNothing)
{
    switchOff();
    UI::ToggleButtonControl toggle;
    bind(toggle, kit::Enabled);
    HostEar ear(fixture.host(kit::Enabled));

    // Sends the full down and up pair, so an action on either half would show.
    click(toggle, kit::rightButton);

    EXPECT_FALSE(toggle.getState());
    EXPECT_EQ(ear.changes, 0);
    EXPECT_EQ(fixture.history().getStepCount(), 0);
    EXPECT_EQ(toggle.getEditorMode(), UI::UIControl::editorNever);
}

TEST_F(ButtonControlTest, ATriggerIsOnOnlyWhileHeld)
{
    switchOff();
    UI::TriggerButtonControl trigger;
    bind(trigger, kit::Enabled);

    // Press and release are checked apart, because after a whole click the parameter is 0 again
    // and the held state could not be seen.
    press(trigger);
    EXPECT_EQ(fixture.plain(kit::Enabled), 1.0f);
    const auto up = kit::mouseEvent(trigger.getButton(), kit::leftButton);
    trigger.getButton().mouseUp(up);
    trigger.mouseUp(up.getEventRelativeTo(&trigger));
    EXPECT_EQ(fixture.plain(kit::Enabled), 0.0f);

    // Released at x = 500, away from the button. An ordinary button ignores such a release, but a
    // trigger has to let go or it would stay on.
    click(trigger, kit::leftButton, false);
    EXPECT_EQ(fixture.plain(kit::Enabled), 0.0f);
    EXPECT_FALSE(trigger.getState());
    // Two holds changed the parameter four times, yet each hold is one step, holding both its on
    // and its off.
    EXPECT_EQ(fixture.history().getStepCount(), 2);
}

TEST_F(ButtonControlTest, ATriggerLetsGoWhenHiddenRemovedOrDestroyedWhileHeld)
{
    // Ways to end a hold without a mouseUp. The owning pointer is passed by reference so that the
    // last one can destroy the control.
    const std::vector<std::pair<
        const char*, std::function<void(juce::Component&, std::unique_ptr<UI::TriggerButtonControl>&)>>>
        ends = {
            {"hidden", [](juce::Component&, auto& t) { t->setVisible(false); }},
            {"removed", [](juce::Component& parent, auto& t) { parent.removeChildComponent(t.get()); }},
            {"destroyed", [](juce::Component&, auto& t) { t.reset(); }},
        };
    for (const auto& [name, end] : ends)
    {
        SCOPED_TRACE(name);
        switchOff();
        juce::Component parent;
        auto trigger = std::make_unique<UI::TriggerButtonControl>();
        bind(*trigger, kit::Enabled);
        // A new component is invisible and has no parent, so without this, hiding or removing it
        // would change nothing.
        parent.addAndMakeVisible(*trigger);

        press(*trigger);
        ASSERT_EQ(fixture.plain(kit::Enabled), 1.0f);
        end(parent, trigger);
        // In the last case the control no longer exists, so the value is read from the parameter:
        // the destructor has to have switched it off.
        EXPECT_EQ(fixture.plain(kit::Enabled), 0.0f);
    }
}

TEST_F(ButtonControlTest, SystemAndArrowButtonsNeverStayOn)
{
    UI::SystemButtonControl system;
    UI::ArrowButtonControl arrow(0.5f);
    UI::ToggleButtonControl toggle;
    // None of the three is bound, so the state is the button's own. The toggle shows that the same
    // click does switch a button that can stay on.
    for (UI::ButtonControl* control : std::initializer_list<UI::ButtonControl*>{&system, &arrow, &toggle})
    {
        control->setSize(20, 20);
        click(*control);
    }
    EXPECT_FALSE(system.getState());
    EXPECT_FALSE(arrow.getState());
    EXPECT_TRUE(toggle.getState());
}

TEST_F(ButtonControlTest, AChoiceParametersNamesBecomeTheTexts)
{
    UI::IncrementButtonControl increment;
    // Binding fills in both the texts, from the choices of the parameter, and the button's name.
    bind(increment, kit::Mode);
    EXPECT_EQ(increment.getSkinData().texts, (std::vector<juce::String>{"A", "B", "C"}));
    EXPECT_EQ(increment.getButton().getName(), "Mode");

    // Not a choice: texts an owner set stay.
    UI::ToggleButtonControl toggle;
    // Set before binding, since it is the binding that could overwrite it.
    toggle.setText("Kill");
    bind(toggle, kit::Enabled);
    EXPECT_EQ(toggle.getSkinData().texts, std::vector<juce::String>{"Kill"});
}

TEST_F(ButtonControlTest, WithoutAHostParameterInItsTreeItIsAPlainButton)
{
    switchOff();
    // Belongs to no value tree, so a lookup in the product's tree cannot find it.
    juce::AudioParameterBool stray(juce::ParameterID("stray", 1), "Stray", false);
    auto inTree = fixture.entry(kit::Enabled);
    // Each entry breaks one link between control and host: the host parameter is null, the tree is
    // null, or the parameter is not part of the tree it comes with.
    const std::vector<std::pair<const char*, DSP::AudioParameterData>> entries = {
        {"no host parameter", {inTree.parameter, nullptr, inTree.valueTreeState}},
        {"no tree", {inTree.parameter, inTree.audioParameter, nullptr}},
        {"not in its tree", {nullptr, &stray, inTree.valueTreeState}},
    };
    for (const auto& [name, entry] : entries)
    {
        SCOPED_TRACE(name);
        UI::ToggleButtonControl toggle;
        DSP::ParametersData data(entry);
        UI::Container container;
        // Calls initControl directly because bind() would look up the complete entry of the
        // product.
        toggle.initControl(nullptr, container, data);
        click(toggle);
        EXPECT_TRUE(toggle.getState());
        // The click flips the button alone. switchOff() set this parameter to 0, so a 1 here would
        // mean that an incomplete entry was still written through.
        EXPECT_EQ(fixture.plain(kit::Enabled), 0.0f);
        EXPECT_FALSE(stray.get());
    }
}

TEST_F(ButtonControlTest, AParameterAlreadyOnShowsOnBeforeAnyClick)
{
    // Set before binding, so no change arrives afterwards and the control has to read the current
    // value while it is being bound.
    fixture.setPlain(kit::Enabled, 1.0f);
    UI::ToggleButtonControl toggle;
    UI::Testing::RecordingSkinAtUnit skin;
    toggle.setSkin(&skin.skin);
    bind(toggle, kit::Enabled);
    kit::paintOnce(toggle);

    EXPECT_TRUE(toggle.getState());
    ASSERT_EQ(skin.skin.button.count, 1);
    // The record points at the inner button, so the skin sees the state through it.
    EXPECT_TRUE(skin.skin.button.last.button->getToggleState());
}

namespace
{
// One layout and the areas expected from it. The scale is height / referenceHeight, and the margin
// is 2 units on each side. cached is the area of the button record and overlay that of the
// modulation record.
struct MarginCase
{
    const char* name;
    int referenceHeight;
    int height;
    juce::Rectangle<int> control;
    juce::Rectangle<float> cached;
    juce::Rectangle<float> overlay;
};
} // namespace

TEST(ButtonControlDrawing, TheRecordsSitInsideTheMargin)
{
    // Worked through: 360 / 360 gives a margin of 2, and 40 x 20 shrinks to 36 x 16. 90 / 360
    // gives 0.5, raised to 1. 450 / 360 gives 2.5, which the button record keeps while the overlay
    // cuts it to 2. 1080 / 360 gives 6, more than half of 10, so the size stops at zero instead of
    // turning negative.
    const MarginCase cases[] = {
        {"2 units", 360, 360, {0, 0, 40, 20}, {2, 2, 36, 16}, {2, 2, 36, 16}},
        {"at least one pixel", 360, 90, {0, 0, 40, 20}, {1, 1, 38, 18}, {1, 1, 38, 18}},
        {"overlay truncated", 360, 450, {0, 0, 40, 20}, {2.5f, 2.5f, 35, 15}, {2, 2, 36, 16}},
        {"too small", 360, 1080, {0, 0, 10, 10}, {6, 6, 0, 0}, {5, 5, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UI::SizeReferenceComponent sizes;
        // The first size sets the reference and the second the scale, so these two calls cannot be
        // swapped.
        sizes.setSize(10, c.referenceHeight);
        sizes.setSize(10, c.height);
        kit::RecordingSkin skin(&sizes);
        UI::ToggleButtonControl toggle;
        toggle.setSkin(&skin);
        toggle.setBounds(c.control);
        toggle.setControlColour(juce::Colour(0xFF123456));
        toggle.setActivity(0.5f);
        kit::paintOnce(toggle);

        ASSERT_EQ(skin.button.count, 1);
        EXPECT_EQ(skin.button.last.bounds, c.cached);
        EXPECT_EQ(skin.button.last.colour, juce::Colour(0xFF123456));
        EXPECT_EQ(skin.button.last.activity, 0.5f);
        ASSERT_EQ(skin.buttonModulation.count, 1);
        EXPECT_EQ(skin.buttonModulation.last.bounds.getWidth(), c.overlay.getWidth());
        EXPECT_EQ(skin.buttonModulation.last.bounds.getHeight(), c.overlay.getHeight());
        // An empty overlay covers nothing, so only its zero size is checked and its position is
        // left open.
        if (!c.overlay.isEmpty())
        {
            EXPECT_EQ(skin.buttonModulation.last.bounds, c.overlay);
        }
    }
}

TEST(ButtonControlDrawing, VisualisedValuesOnlyRepaintTheOverlay)
{
    UI::Testing::RecordingSkinAtUnit skin;
    struct Shown : UI::ToggleButtonControl
    {
        // The toggle is never put on a desktop, so the override makes it report itself as
        // displayed.
        bool isDisplayed() const override { return true; }
    } toggle;
    toggle.setSkin(&skin.skin);
    toggle.setSize(40, 20);
    kit::paintOnce(toggle);

    float values[2] = {0.25f, 0.75f};
    toggle.visualizableValueChanged(3ul, values, 2, 0.0f, 1.0f, 0.0f);
    // New values must not mark the control itself for redraw, or the button record would be drawn
    // again for every value.
    EXPECT_FALSE(toggle.isMarkedForRedraw());
    kit::paintOnce(toggle);
    EXPECT_EQ(skin.skin.button.count, 1);
    // One from the first paint and one from this one, while the button record is still at its
    // single drawing.
    EXPECT_EQ(skin.skin.buttonModulation.count, 2);
    // The array decays to its address here: the record refers to the caller's values, which
    // therefore have to live until the paint.
    EXPECT_EQ(skin.skin.buttonModulation.last.values, values);
    EXPECT_EQ(skin.skin.buttonModulation.last.numValues, 2u);

    // Ends the visualisation under the same number its values came with. The next paint then hands
    // over no values, again without redrawing the button record.
    toggle.visualizationEnded(3ul);
    kit::paintOnce(toggle);
    EXPECT_EQ(skin.skin.button.count, 1);
    EXPECT_EQ(skin.skin.buttonModulation.last.numValues, 0u);
}

TEST(ButtonControlDrawing, KindsAndTitlesReachTheRecord)
{
    UI::IncrementButtonControl increment;
    UI::SystemButtonControl system("ignored");
    UI::ToggleButtonControl toggle;
    EXPECT_EQ(increment.getSkinData().kind, UI::ButtonSkinData::incrementKind);
    EXPECT_EQ(system.getSkinData().kind, UI::ButtonSkinData::systemKind);
    EXPECT_EQ(toggle.getSkinData().kind, UI::ButtonSkinData::plainKind);
    EXPECT_FALSE(system.isOpaque());
    EXPECT_EQ(system.getControlColour(), juce::Colour(0xFF5C5C5C));
    // The record has to name the control's own inner button, since a skin reads the button's state
    // through this pointer.
    EXPECT_EQ(toggle.getSkinData().button, &toggle.getButton());

    // The one title goes to the control and to the button's title, text and name, while the second
    // argument becomes the button's description.
    toggle.setControlTitle("Kill", "stops the loop");
    EXPECT_EQ(toggle.getTitle(), "Kill");
    EXPECT_EQ(toggle.getButton().getTitle(), "Kill");
    EXPECT_EQ(toggle.getButton().getButtonText(), "Kill");
    EXPECT_EQ(toggle.getButton().getName(), "Kill");
    EXPECT_EQ(toggle.getButton().getDescription(), "stops the loop");
}
