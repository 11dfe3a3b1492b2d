/*
 * Radio button controls are bound to parameters of a test processor and driven by mouse events,
 * host changes and the accessibility interface. The results are read from the parameter, from the
 * gestures a HostEar counts, and from what the recording skin was last given to draw. Highlight
 * motion runs on a clock the test moves by hand: it advances only when the clock has been set and
 * the updater is called. Most cases use the horizontal variant, and only the segment test covers
 * the vertical and the page variant too.
 */
#include "ControlPainting.h"
#include "EditingTestKit.h"
#include "ui/controls/HorizontalRadioButtonControl.h"
#include "ui/controls/KnobSliderControl.h"
#include "ui/controls/PageRadioButtonControl.h"
#include "ui/controls/VerticalRadioButtonControl.h"
#include "ui/skin/icons/LfoWaveformIconSet.h"
#include "ui/support/MouseEvents.h"
#include "ui/support/SteppedClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace Korvel;
using namespace Korvel::UI::Testing;
namespace kit = Korvel::Test;
using Korvel::Test::leftButton;

namespace
{
// Press and release fall on the same point with no drag between them, so one click can pick at
// most one segment.
void click(juce::Component& c, juce::Point<float> at)
{
    c.mouseDown(kit::mouseEvent(c, leftButton, at));
    c.mouseUp(kit::mouseEvent(c, leftButton, at));
}

// A radio of one variant on the test product's processor, its highlight on a clock the test steps.
template <typename Control> struct RadioOnProcessor
{
    // The control takes the clock by reference and the skin and history by pointer, so all three
    // have to exist before it does.
    RadioOnProcessor(int width, int height) : control(clock)
    {
        control.setSkin(&sizes.skin);
        control.setHistoryManager(&p.history());
        control.setSize(width, height);
    }

    void bind(DSP::AudioParameterData entry)
    {
        // Wraps a single entry and passes it on. The wrapper ends with this call, so the control
        // has to take what it needs while it is being bound.
        DSP::ParametersData data(entry);
        bind(data);
    }
    void bind(DSP::ParametersData& data)
    {
        UI::Container container;
        control.initControl(nullptr, container, data);
    }

    // The clock moves to `ms` and the highlight takes one step, as at a display refresh.
    float highlightAt(double ms)
    {
        // Setting the clock alone moves nothing; the position changes in update(). Without an
        // updater the position is returned as it stands.
        clock.advanceTo(ms);
        if (auto* updater = control.getAnimationUpdater()) updater->update();
        return control.getHighlightPosition();
    }

    // The control comes last so that it is destroyed first, before the processor, skin and clock
    // it refers to.
    ProcessorWithHistory p;
    RecordingSkinAtUnit sizes{1.0f};
    kit::SteppedClock clock;
    Shown<Control> control;
};

using HorizontalRadio = RadioOnProcessor<UI::HorizontalRadioButtonControl>;

juce::AccessibilityValueInterface& valueOf(juce::AccessibilityHandler& handler)
{
    auto* value = handler.getValueInterface();
    EXPECT_NE(value, nullptr);
    return *value;
}
} // namespace

TEST(RadioButtons, ASegmentIsPickedByItsPlaceAcrossTheControl)
{
    struct Case
    {
        float position;
        int choice;
    };
    // Three segments of 33.3 on 100.
    const Case cases[] = {{0, 0}, {33, 0}, {34, 1}, {66, 1}, {67, 2}, {99, 2}};

    // The lambda is generic because the three variants are different types. Only the axis the
    // position is measured on differs between them.
    auto check = [&](auto& radio, bool alongY)
    {
        radio.bind(radio.p.entry(kit::Mode));
        for (const auto& c : cases)
        {
            // The parameter is first put on another choice, for example 0 before a click meant for
            // 2. An ignored click would then leave the wrong value and show.
            radio.p.setPlain(kit::Mode, static_cast<float>((c.choice + 1) % 3));
            // The vertical variant counts from the top, so a small y gives the first choice. With
            // 100 across and three segments, 33 * 3 / 100 = 0.99 is still in the first and 34
            // gives 1.02, the second.
            click(radio.control,
                  alongY ? juce::Point<float>(5, c.position) : juce::Point<float>(c.position, 5));
            EXPECT_EQ(radio.p.plain(kit::Mode), static_cast<float>(c.choice)) << c.position;
        }
    };
    {
        SCOPED_TRACE("horizontal");
        HorizontalRadio radio(100, 20);
        check(radio, false);
    }
    {
        SCOPED_TRACE("vertical");
        // Width and height are swapped, so the same positions from 0 to 99 now run along the
        // height.
        RadioOnProcessor<UI::VerticalRadioButtonControl> radio(20, 100);
        check(radio, true);
    }
    {
        SCOPED_TRACE("page");
        RadioOnProcessor<UI::PageRadioButtonControl> radio(100, 20);
        check(radio, false);
    }
}

TEST(RadioButtons, DraggingPicksEachSegmentPassedAsItsOwnGestureAndClampsOutside)
{
    HorizontalRadio radio(100, 20);
    radio.bind(radio.p.entry(kit::Mode));
    // The ear is attached after binding, so it counts only what the mouse causes.
    HostEar ear(radio.p.host(kit::Mode));
    auto& control = radio.control;

    control.mouseDown(kit::mouseEvent(control, leftButton, {10, 5}));
    EXPECT_EQ(ear.begins, 0); // the current segment
    // 50 lies in the second segment and 90 in the third. Each pick begins and ends its own
    // gesture, so both are closed while the button is still down.
    control.mouseDrag(kit::mouseEvent(control, leftButton, {50, 5}));
    control.mouseDrag(kit::mouseEvent(control, leftButton, {90, 5}));
    EXPECT_EQ(radio.p.plain(kit::Mode), 2.0f);
    EXPECT_EQ(ear.begins, 2);
    EXPECT_EQ(ear.ends, 2);

    // -5 lies before the first segment and 150 beyond the last. Both count as the nearest segment,
    // so the drag goes on outside the control.
    control.mouseDrag(kit::mouseEvent(control, leftButton, {-5, 5}));
    EXPECT_EQ(radio.p.plain(kit::Mode), 0.0f);
    control.mouseDrag(kit::mouseEvent(control, leftButton, {150, 5}));
    EXPECT_EQ(radio.p.plain(kit::Mode), 2.0f);
    control.mouseUp(kit::mouseEvent(control, leftButton, {150, 5}));
    // The four gestures are the picks of 1, 2, 0 and 2. The release adds none, since the last
    // segment is already chosen.
    EXPECT_EQ(ear.begins, 4);
    EXPECT_EQ(ear.begins, ear.ends);

    // The right button picks nothing.
    control.mouseDown(kit::mouseEvent(control, kit::rightButton, {10, 5}));
    EXPECT_EQ(radio.p.plain(kit::Mode), 2.0f);
}

TEST(RadioButtons, APickJoinsTheUndoStepOfTheSliderDragBeforeIt)
{
    HorizontalRadio radio(100, 20);
    radio.bind(radio.p.entry(kit::Mode));
    // The knob and the radio share one history manager, which is what allows their changes to land
    // in the same step.
    Shown<UI::KnobSliderControl> knob;
    knob.setSkin(&radio.sizes.skin);
    knob.setHistoryManager(&radio.p.history());
    knob.setSize(60, 60);
    DSP::ParametersData gain(radio.p.entry(kit::Gain));
    UI::Container container;
    knob.initControl(nullptr, container, gain);

    auto& slider = knob.getSlider();
    slider.mouseDown(kit::mouseEvent(slider, leftButton, {30, 30}));
    slider.mouseDrag(kit::mouseEvent(slider, leftButton, {50, 30}));
    slider.mouseUp(kit::mouseEvent(slider, leftButton, {50, 30}));
    // The drag has to have moved Gain off its default of 1, otherwise the undo further down would
    // prove nothing.
    ASSERT_NE(radio.p.plain(kit::Gain), 1.0f);
    click(radio.control, {90, 5});
    ASSERT_EQ(radio.p.plain(kit::Mode), 2.0f);
    // The knob's drag opened the one step. A pick opens none of its own, so its change is added to
    // that step.
    EXPECT_EQ(radio.p.history().getStepCount(), 1);

    // A single undo therefore takes back both parameters, Gain to 1 and Mode to 0.
    radio.p.processor->undo();
    EXPECT_EQ(radio.p.plain(kit::Gain), 1.0f);
    EXPECT_EQ(radio.p.plain(kit::Mode), 0.0f);
}

TEST(RadioButtons, TheHighlightSlidesToEveryChangeWithoutWritingBack)
{
    HorizontalRadio radio(100, 20);
    // The choice is set before binding, so the highlight has to start at 1 rather than slide there
    // from 0.
    radio.p.setPlain(kit::Mode, 1.0f);
    radio.bind(radio.p.entry(kit::Mode));

    // Bound: the highlight stands on the current choice and the first delivery does not move it.
    EXPECT_EQ(radio.control.getHighlightPosition(), 1.0f);
    EXPECT_EQ(radio.highlightAt(50), 1.0f);
    EXPECT_EQ(radio.highlightAt(200), 1.0f);

    HostEar ear(radio.p.host(kit::Mode));
    // The clock moves first because a slide is timed from the moment of the change. Changed at
    // 1000, it has arrived at 1100.
    radio.clock.advanceTo(1000);
    radio.p.setPlain(kit::Mode, 0.0f);
    EXPECT_EQ(radio.highlightAt(1100), 0.0f);
    EXPECT_EQ(ear.changes, 1); // the host's own change, nothing written back
    EXPECT_EQ(ear.begins, 0);

    // 0 -> 2: the eased slide is half-way at 50 ms and there at 100 ms.
    radio.clock.advanceTo(2000);
    radio.p.setPlain(kit::Mode, 2.0f);
    // Half-way from 0 to 2 is 1.0, so at 50 ms the easing has covered exactly half the distance.
    EXPECT_FLOAT_EQ(radio.highlightAt(2050), 1.0f);
    EXPECT_FLOAT_EQ(radio.highlightAt(2100), 2.0f);
    // Painting passes the position on to the skin, which shows that the slide reaches the drawing
    // and not just the getter.
    paintAtScale(radio.control, 1.0f);
    EXPECT_EQ(radio.sizes.skin.radioButton.last.selectedPosition, 2.0f);

    // 0 -> 2 again, and back to 0 at 50 ms: the second slide starts where the first stands (1.0) and ends
    // 100 ms after the change.
    radio.clock.advanceTo(3000);
    radio.p.setPlain(kit::Mode, 0.0f);
    // The highlight has to be at rest on 0 before the next slide, or the 1.0 expected at 4050
    // would not hold.
    ASSERT_EQ(radio.highlightAt(3200), 0.0f);
    radio.clock.advanceTo(4000);
    radio.p.setPlain(kit::Mode, 2.0f);
    EXPECT_FLOAT_EQ(radio.highlightAt(4050), 1.0f);
    radio.p.setPlain(kit::Mode, 0.0f);
    // The change back came at 4050 from position 1.0, so 50 ms later half of that way is left,
    // 0.5. The slide ends at 4150 and not at 4100, where the first one would have ended.
    EXPECT_FLOAT_EQ(radio.highlightAt(4100), 0.5f);
    EXPECT_GT(radio.highlightAt(4149), 0.0f);
    EXPECT_FLOAT_EQ(radio.highlightAt(4150), 0.0f);
}

TEST(RadioButtons, AreSlidersOfTheirChoicesToScreenReaders)
{
    HorizontalRadio radio(100, 20);
    radio.bind(radio.p.entry(kit::Mode));
    auto handler = radio.control.createAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::slider);
    auto& value = valueOf(*handler);

    EXPECT_FALSE(value.isReadOnly());
    EXPECT_EQ(value.getCurrentValueAsString(), "A");
    // The range covers the indices of the three choices, 0 to 2, in whole steps.
    const auto range = value.getRange();
    ASSERT_TRUE(range.isValid());
    EXPECT_EQ(range.getMinimumValue(), 0.0);
    EXPECT_EQ(range.getMaximumValue(), 2.0);
    EXPECT_EQ(range.getInterval(), 1.0);

    HostEar ear(radio.p.host(kit::Mode));
    // A fraction is cut off, not rounded, so 1.9 picks choice 1. The value changes without a
    // gesture, which is why the ear counts no begin.
    value.setValue(1.9);
    EXPECT_EQ(radio.p.plain(kit::Mode), 1.0f);
    EXPECT_EQ(value.getCurrentValue(), 1.0);
    EXPECT_EQ(value.getCurrentValueAsString(), "B");
    EXPECT_EQ(ear.begins, 0);
    // Setting by text is ignored: "C" is a valid name, yet the choice stays at B.
    value.setValueAsString("C");
    EXPECT_EQ(radio.p.plain(kit::Mode), 1.0f);

    // Pressing steps through the choices, after the last back to the first.
    ASSERT_TRUE(handler->getActions().invoke(juce::AccessibilityActionType::press));
    EXPECT_EQ(radio.p.plain(kit::Mode), 2.0f);
    handler->getActions().invoke(juce::AccessibilityActionType::press);
    EXPECT_EQ(radio.p.plain(kit::Mode), 0.0f);
    // Unlike setValue, each press is a gesture of its own, so two presses make two begins.
    EXPECT_EQ(ear.begins, 2);
}

TEST(RadioButtons, WithoutAChoiceParameterStayUnboundAndDoNothing)
{
    struct Case
    {
        const char* name;
        std::function<DSP::AudioParameterData(ProcessorWithHistory&)> entry;
    };
    // The first case has an empty function and keeps default data. The others each supply an entry
    // that offers no choice parameter to bind.
    const Case cases[] = {
        {"no entry", nullptr},
        {"no host parameter", [](ProcessorWithHistory&) { return DSP::AudioParameterData{}; }},
        {"a float parameter", [](ProcessorWithHistory& p) { return p.entry(kit::Gain); }},
        {"a bool parameter", [](ProcessorWithHistory& p) { return p.entry(kit::Enabled); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HorizontalRadio radio(100, 20);
        DSP::ParametersData data;
        // Calling an empty std::function throws, so the data is only replaced when there is one to
        // call.
        if (c.entry) data = DSP::ParametersData(c.entry(radio.p));
        radio.bind(data);
        EXPECT_FALSE(radio.control.isBound());
        EXPECT_EQ(radio.control.getChoiceCount(), 0);
        EXPECT_TRUE(radio.control.getSkinData().texts.empty());

        // The ears listen to the two parameters that were offered in some of the cases, so any
        // write from the control to either would be counted.
        HostEar gain(radio.p.host(kit::Gain));
        HostEar enabled(radio.p.host(kit::Enabled));
        auto& control = radio.control;
        control.mouseDown(kit::mouseEvent(control, leftButton, {90, 5}));
        control.mouseDrag(kit::mouseEvent(control, leftButton, {10, 5}));
        control.mouseUp(kit::mouseEvent(control, leftButton, {10, 5}));

        // An unbound control still has a handler and a value interface. It is read-only, its text
        // is empty and its range runs from 0 to 0.
        auto handler = control.createAccessibilityHandler();
        handler->getActions().invoke(juce::AccessibilityActionType::press);
        auto& value = valueOf(*handler);
        EXPECT_TRUE(value.isReadOnly());
        EXPECT_TRUE(value.getCurrentValueAsString().isEmpty());
        EXPECT_EQ(value.getCurrentValue(), 0.0);
        EXPECT_EQ(value.getRange().getMinimumValue(), 0.0);
        EXPECT_EQ(value.getRange().getMaximumValue(), 0.0);
        value.setValue(1.0);

        // The sum covers the mouse, the press action and setValue, none of which may reach a
        // parameter.
        EXPECT_EQ(gain.changes + gain.begins + enabled.changes + enabled.begins, 0);
        // Painting has to work without choices as well, and the skin then receives no names.
        paintAtScale(control, 1.0f);
        EXPECT_TRUE(radio.sizes.skin.radioButton.last.texts.empty());
    }
}

TEST(RadioButtons, ThrownValuesFromAScreenReaderStayInTheChoices)
{
    HorizontalRadio radio(100, 20);
    radio.bind(radio.p.entry(kit::Mode));
    auto handler = radio.control.createAccessibilityHandler();
    auto& value = valueOf(*handler);
    struct Case
    {
        double sent;
        float chosen;
    };
    // Finite values are brought into 0 to 2 and cut to a whole choice, so 2.5 gives 2 and 1e300
    // gives 2. The limit has to apply before the conversion, because turning a double that large
    // into an int is undefined.
    for (const auto& c : {Case{-3.0, 0.0f}, Case{2.5, 2.0f}, Case{1e300, 2.0f}, Case{-1e300, 0.0f},
                          Case{std::numeric_limits<double>::quiet_NaN(), 0.0f}})
    {
        // Starting from the middle choice tells an ignored value, which leaves 1, apart from one
        // limited to 0 or 2.
        radio.p.setPlain(kit::Mode, 1.0f);
        value.setValue(c.sent);
        // NaN is ignored rather than limited, so 1 is expected and the chosen value listed for
        // that case is not used.
        EXPECT_EQ(radio.p.plain(kit::Mode), std::isnan(c.sent) ? 1.0f : c.chosen) << c.sent;
    }
}

TEST(RadioButtons, AControlOfNoWidthPicksNothing)
{
    // With no width there are no segments to divide the position by, so no place can be worked
    // out.
    HorizontalRadio radio(0, 20);
    radio.bind(radio.p.entry(kit::Mode));
    HostEar ear(radio.p.host(kit::Mode));
    click(radio.control, {0, 5});
    // On a control with some width a point past the right edge picks the last choice; here it has
    // to be ignored as well.
    click(radio.control, {10, 5});
    EXPECT_EQ(ear.changes, 0);
}

TEST(RadioButtons, DrawTheIconsTheyAreGivenInsteadOfTheNames)
{
    HorizontalRadio radio(100, 20);
    radio.bind(radio.p.entry(kit::Mode));
    std::shared_ptr<UI::IconSet> icons = std::make_shared<UI::LfoWaveformIconSet>();
    radio.control.setIcons(icons);
    paintAtScale(radio.control, 1.0f);

    const auto& drawn = radio.sizes.skin.radioButton.last;
    EXPECT_EQ(drawn.icons, icons->get());
    // The names are handed over along with the icons, so the skin has both and setting icons does
    // not empty the texts.
    EXPECT_EQ(drawn.texts, (std::vector<juce::String>{"A", "B", "C"}));
    EXPECT_EQ(drawn.kind, UI::RadioSkinData::horizontalKind);
    // The margin of 2 on every side leaves 100 - 4 = 96 by 20 - 4 = 16.
    EXPECT_EQ(drawn.bounds, juce::Rectangle<float>(2, 2, 96, 16));
}
