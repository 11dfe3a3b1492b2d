/*
 * Feeds mouse events into a real window's peer and checks what arrives at the controls, their
 * parameters, the host and the undo history. The fixture opens one window, tests place 40-pixel
 * controls in it, and each event carries a position and the buttons held, so presses and releases
 * follow from the change between two events. Hover effects also need the message loop to run,
 * while clicks take effect during the call itself.
 */
#include "ControlTestKit.h"
#include "EditingTestKit.h"

#include "dsp/framework/FloatParameter.h"
#include "ui/controls/ToggleButtonControl.h"
#include "ui/controls/TriggerButtonControl.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/MouseEvents.h"
#include "ui/support/Screenshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Korvel;
namespace kit = Korvel::Test;

// Controls in a real window on the private display of run-on-xvfb.sh (ctest label `display`), driven by the
// mouse as the window's peer hands it in: JUCE's own dispatch to components and their mouse listeners.

namespace
{
class ControlsOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here leaves the window off the desktop and without a peer. TearDown still runs,
        // which is why it checks before removing anything.
        if (!kit::hasTestDisplay()) GTEST_SKIP() << "needs the private display of run-on-xvfb.sh";
        window.setBounds(0, 0, 400, 100);
        window.addToDesktop(0);
        window.setVisible(true);
    }

    void TearDown() override
    {
        if (window.isOnDesktop())
        {
            window.removeAllChildren();
            window.removeFromDesktop();
        }
    }

    void add(juce::Component& c, int x)
    {
        c.setBounds(x, 10, 40, 40);
        window.addAndMakeVisible(c);
    }

    // The mouse at `position` in the window, with `buttons` down.
    void mouseAt(juce::Point<int> position, juce::ModifierKeys buttons = {})
    {
        // Moves the clock on by 10 ms, so each event is later than the one before.
        time += 10;
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position.toFloat(),
                                           buttons, juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, time);
    }

    // The first move brings the mouse over the component before the press, and the last event,
    // with no buttons, is the release.
    void clickAt(juce::Point<int> position, juce::ModifierKeys buttons)
    {
        mouseAt(position);
        mouseAt(position, buttons);
        mouseAt(position);
    }

    juce::Component window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

class CountingListener : public juce::MouseListener
{
public:
    void mouseDown(const juce::MouseEvent&) override { ++downs; }
    int downs = 0;
};

DSP::FloatParameter modelParameter(bool isHostParameter)
{
    DSP::FloatParameterAttributes attributes(0.0f, 1.0f, DSP::ParameterUnit::None);
    // The one difference between the exposed and the hidden parameter, so it alone decides whether
    // the listener hears the mouse.
    attributes.isHostParameter = isHostParameter;
    return DSP::FloatParameter(0ul, "Level", 0.5f, attributes);
}
} // namespace

TEST_F(ControlsOnDisplay, OnlyControlsOfExposedModelParametersTellTheControlEditorOfTheirMouse)
{
    auto exposed = modelParameter(true);
    auto hidden = modelParameter(false);
    struct Case
    {
        const char* name;
        std::unique_ptr<DSP::ParametersData> data;
        bool heard;
    };
    // The records point at the two parameters above, which therefore have to outlive the cases.
    // The last two differ in kind: one holds an entry without a parameter, the other no entry at
    // all.
    std::vector<Case> cases;
    cases.push_back(
        {"exposed", std::make_unique<DSP::ParametersData>(DSP::AudioParameterData{&exposed}), true});
    cases.push_back(
        {"hidden", std::make_unique<DSP::ParametersData>(DSP::AudioParameterData{&hidden}), false});
    cases.push_back(
        {"page selector", std::make_unique<DSP::ParametersData>(DSP::AudioParameterData{}), false});
    cases.push_back({"no record", std::make_unique<DSP::ParametersData>(), false});

    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        kit::RecordingControl control;
        CountingListener listener;
        UI::Container container;
        control.initControl(&listener, container, *cases[i].data);
        add(control, 20);

        // The control covers x 20 to 60 and y 10 to 50, so this is its centre.
        clickAt({40, 30}, kit::rightButton);
        EXPECT_EQ(listener.downs, cases[i].heard ? 1 : 0);
        // A right press goes to the listener at most, never to the control's own click handling.
        EXPECT_EQ(control.clickDowns, 0);
        window.removeChildComponent(&control);
        // Parks the mouse over empty space, so the next case's control is entered afresh.
        mouseAt({300, 90});
    }
}

TEST_F(ControlsOnDisplay, HoveringAButtonLightsItUpOnTheDisplayRefresh)
{
    UI::ToggleButtonControl toggle;
    add(toggle, 20);
    mouseAt({300, 90});

    // Over the inner button, which fills the control.
    mouseAt({40, 30});
    // Hover moves with the display refresh, so the loop has to run until it reaches its end value.
    EXPECT_TRUE(kit::runMessageLoopUntil([&] { return toggle.getSkinData().hover == 1.0f; }));

    mouseAt({300, 90});
    EXPECT_TRUE(kit::runMessageLoopUntil([&] { return toggle.getSkinData().hover == 0.0f; }));
    EXPECT_EQ(toggle.getSkinData().click, 0.0f);
}

TEST_F(ControlsOnDisplay, ButtonsWorkTheirParameterThroughTheWindowsMouse)
{
    UI::Testing::ProcessorWithHistory fixture;
    fixture.setPlain(kit::Enabled, 0.0f);
    // Drops what the setup recorded, so the step count below is the click's alone.
    fixture.history().clear();
    UI::Container container;
    DSP::ParametersData data(fixture.entry(kit::Enabled));

    UI::ToggleButtonControl toggle;
    toggle.setHistoryManager(&fixture.history());
    toggle.initControl(nullptr, container, data);
    add(toggle, 20);
    UI::Testing::HostEar ear(fixture.host(kit::Enabled));

    clickAt({40, 30}, kit::rightButton);
    EXPECT_EQ(fixture.plain(kit::Enabled), 0.0f);
    clickAt({40, 30}, kit::leftButton);
    EXPECT_EQ(fixture.plain(kit::Enabled), 1.0f);
    // One click is one undo step and one complete host gesture, with a begin matched by an end.
    EXPECT_EQ(fixture.history().getStepCount(), 1);
    EXPECT_EQ(ear.begins, 1);
    EXPECT_EQ(ear.ends, 1);
    window.removeChildComponent(&toggle);

    // A trigger held, dragged off and let go outside.
    UI::TriggerButtonControl trigger;
    trigger.setHistoryManager(&fixture.history());
    trigger.initControl(nullptr, container, data);
    add(trigger, 100);
    // The toggle left the parameter at 1. Back at 0, the press has to raise it for the check to
    // mean anything.
    fixture.setPlain(kit::Enabled, 0.0f);
    mouseAt({120, 30});
    mouseAt({120, 30}, kit::leftButton);
    EXPECT_EQ(fixture.plain(kit::Enabled), 1.0f);
    // Outside the trigger, which ends at x 140, but JUCE keeps sending a drag to the component
    // that was pressed, so the value holds until the release.
    mouseAt({300, 90}, kit::leftButton);
    EXPECT_EQ(fixture.plain(kit::Enabled), 1.0f);
    mouseAt({300, 90});
    EXPECT_EQ(fixture.plain(kit::Enabled), 0.0f);
    EXPECT_FALSE(trigger.getState());
}
