/*
 * Checks what a UIControl does for its subclasses: passing mouse events on to the click hooks,
 * taking title and colour from the container or the parameter record, and marking itself for
 * redraw. A RecordingControl plays the subclass and records the hook calls. Most tests call
 * initControl with a container and a record and then read the control; the ones about redrawing
 * paint once first.
 */
#include "ControlTestKit.h"

#include "dsp/framework/FloatParameter.h"
#include "ui/layout/Container.h"
#include "ui/support/MouseEvents.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Korvel;
namespace kit = Korvel::Test;

namespace
{
struct ButtonCase
{
    const char* name;
    juce::ModifierKeys modifiers;
    bool reaches;
};

class UIControlTest : public ::testing::Test
{
protected:
    // The caller owns the parameter, while the records built from it hold only the raw pointer, so
    // it has to outlive their use.
    static std::unique_ptr<juce::AudioParameterFloat> hostParameter(const juce::String& name)
    {
        return std::make_unique<juce::AudioParameterFloat>(juce::ParameterID("id", 1), name,
                                                           juce::NormalisableRange<float>(0, 1), 0.5f);
    }

    kit::RecordingControl control;
    UI::Container container;
};
} // namespace

TEST_F(UIControlTest, OnlyThePlainLeftButtonReachesTheClickHooks)
{
    using M = juce::ModifierKeys;
    // A right button among those held keeps the click away, a middle button held with the left one
    // does not.
    const ButtonCase cases[] = {
        {"left", kit::leftButton, true},
        {"left and shift", M(M::leftButtonModifier | M::shiftModifier), true},
        {"left and middle", M(M::leftButtonModifier | M::middleButtonModifier), true},
        {"right", kit::rightButton, false},
        {"left and right", M(M::leftButtonModifier | M::rightButtonModifier), false},
        {"middle", kit::middleButton, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh control for each row, so its counts can only come from this one press, drag and
        // release.
        kit::RecordingControl subject;
        const auto e = kit::mouseEvent(subject, c.modifiers);
        subject.mouseDown(e);
        subject.mouseDrag(e);
        subject.mouseUp(e);
        const int expected = c.reaches ? 1 : 0;
        EXPECT_EQ(subject.clickDowns, expected);
        EXPECT_EQ(subject.clickDrags, expected);
        EXPECT_EQ(subject.clickUps, expected);
    }
}

TEST_F(UIControlTest, TheContainersTitleWinsOverTheParametersName)
{
    auto host = hostParameter("Delay Feedback");
    DSP::ParametersData data(DSP::AudioParameterData{nullptr, host.get(), nullptr});
    container.title = "Feedback";
    control.initControl(nullptr, container, data);
    EXPECT_EQ(control.getTitle(), "Feedback");
}

TEST_F(UIControlTest, WithoutATitleTheHostParametersNameIsCutTo50Characters)
{
    const juce::String sixty = juce::String::repeatedString("abcdefghij", 6);
    auto host = hostParameter(sixty);
    DSP::ParametersData data(DSP::AudioParameterData{nullptr, host.get(), nullptr});
    control.initControl(nullptr, container, data);
    EXPECT_EQ(control.getTitle(), sixty.substring(0, 50));

    // No host parameter, no record: no title.
    kit::RecordingControl bare;
    // One entry whose pointers are all null, as opposed to the record without entries below.
    DSP::ParametersData nullEntry(DSP::AudioParameterData{});
    bare.initControl(nullptr, container, nullEntry);
    EXPECT_EQ(bare.getTitle(), "");
    DSP::ParametersData empty;
    bare.initControl(nullptr, container, empty);
    EXPECT_EQ(bare.getTitle(), "");
}

TEST_F(UIControlTest, InitKeepsCopiesAndHandsOnTheOriginals)
{
    auto host = hostParameter("Gain");
    DSP::ParametersData data(DSP::AudioParameterData{nullptr, host.get(), nullptr});
    container.title = "Gain";
    control.initControl(nullptr, container, data);

    EXPECT_EQ(control.inits, 1);
    EXPECT_EQ(control.initContainer, &container);
    // Compared by address: the hook gets the caller's own objects, not the copies.
    EXPECT_EQ(control.initData, &data);

    container.title = "changed";
    data.parameters.clear();
    EXPECT_EQ(control.getContainer().title, "Gain");
    // The copy still has the entry cleared from the original; the assertion stops the test before
    // the next line would dereference a missing one.
    ASSERT_EQ(control.getParametersData().parameters.size(), 1u);
    EXPECT_EQ(control.getParametersData().getParameterData(0, 0ul)->audioParameter, host.get());
}

TEST_F(UIControlTest, AContainerColourIsTakenOnceAndRedrawsTheControl)
{
    container.color = UI::Color{0x54, 0xBD, 0x61, 0xFF, true};
    DSP::ParametersData data;
    // Painting clears the redraw mark, so a mark found later comes from initControl.
    kit::paintOnce(control);
    ASSERT_FALSE(control.isMarkedForRedraw());

    control.initControl(nullptr, container, data);

    // Alpha comes first in ARGB: 0xFF, then 0x54, 0xBD, 0x61.
    EXPECT_EQ(control.getControlColour().getARGB(), 0xFF54BD61u);
    ASSERT_EQ(control.colours.size(), 1u);
    EXPECT_EQ(control.colours[0].getARGB(), 0xFF54BD61u);
    EXPECT_TRUE(control.isMarkedForRedraw());
}

TEST_F(UIControlTest, AnUnsetColourLeavesTheControlAlone)
{
    // The same channels as a set colour; the false flag alone makes it unset.
    container.color = UI::Color{0x54, 0xBD, 0x61, 0xFF, false};
    DSP::ParametersData data;
    kit::paintOnce(control);

    control.initControl(nullptr, container, data);

    EXPECT_EQ(control.getControlColour().getARGB(), 0u);
    EXPECT_TRUE(control.colours.empty());
    EXPECT_FALSE(control.isMarkedForRedraw());
}

TEST_F(UIControlTest, OnlyANewActivityRedrawsAndNotifies)
{
    kit::paintOnce(control);
    // The control already stands at 1, so this call is no change.
    control.setActivity(1.0f);
    EXPECT_TRUE(control.activities.empty());
    EXPECT_FALSE(control.isMarkedForRedraw());

    control.setActivity(0.25f);
    EXPECT_EQ(control.activities, std::vector<float>{0.25f});
    EXPECT_FLOAT_EQ(control.getActivity(), 0.25f);
    EXPECT_TRUE(control.isMarkedForRedraw());
}

TEST_F(UIControlTest, APageSelectorRecordWithoutAModelParameterGetsNoListenerAndDoesNotCrash)
{
    juce::MouseListener listener;
    auto host = hostParameter("Page");
    DSP::ParametersData data(DSP::AudioParameterData{nullptr, host.get(), nullptr});
    control.initControl(&listener, container, data);
    // The title shows that the host parameter was still read.
    EXPECT_EQ(control.getTitle(), "Page");
}
