/*
 * Slider controls of the knob, horizontal and vertical kind are pressed, dragged, rebound and
 * painted, and the effect is read back from the parameter, the undo history and a recording skin.
 * Mouse events go to the inner juce::Slider, while painting, titles and modulation go through the
 * control around it. The fixture sets skin, history and size first, and each test binds a
 * parameter afterwards if it needs one. The body and the modulation overlay are counted
 * separately, because the body is kept between paints and the overlay is drawn every time. In the
 * values checked, Gain runs from 0 to 2 with 1 as its default.
 */
#include "ControlPainting.h"
#include "EditingTestKit.h"
#include "ui/controls/HorizontalSliderControl.h"
#include "ui/controls/KnobSliderControl.h"
#include "ui/controls/VerticalSliderControl.h"
#include "ui/layout/Colors.h"
#include "ui/skin/DefaultSkin.h"
#include "ui/skin/JuceColour.h"
#include "ui/support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Korvel;
using namespace Korvel::UI::Testing;
namespace kit = Korvel::Test;
using Korvel::Test::leftButton;

namespace
{
// The left button's flag has to be included, since the alt modifier alone describes an event with
// no button down.
const juce::ModifierKeys altClick{juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier};

void press(juce::Component& c, juce::ModifierKeys mods, juce::Point<float> at)
{
    c.mouseDown(kit::mouseEvent(c, mods, at));
    c.mouseUp(kit::mouseEvent(c, mods, at));
}

// A press at `from`, two drag steps to `to`, a release there.
void drag(juce::Component& c, juce::Point<float> from, juce::Point<float> to,
          juce::ModifierKeys mods = leftButton)
{
    // Going through the middle point gives the slider two separate changes within one press, which
    // the gesture test relies on to see more than one change.
    c.mouseDown(kit::mouseEvent(c, mods, from));
    c.mouseDrag(kit::mouseEvent(c, mods, (from + to) / 2.0f));
    c.mouseDrag(kit::mouseEvent(c, mods, to));
    c.mouseUp(kit::mouseEvent(c, mods, to));
}

// A slider control of one style on the test product's processor, with the recording skin at height 360
// (margin 2), painted as if on screen.
template <typename Control> struct SliderOnProcessor
{
    // The unit is the editor's height divided by 360, so 1.0 gives the margin of 2 and smaller
    // values a thinner one.
    SliderOnProcessor(int width, int height, float unit = 1.0f) : sizes(unit)
    {
        control.setSkin(&sizes.skin);
        control.setHistoryManager(&p.history());
        control.setSize(width, height);
    }

    void bind(DSP::AudioParameterData entry)
    {
        DSP::ParametersData data(entry);
        bind(data);
    }
    void bind(DSP::ParametersData& data)
    {
        // The container is only needed during the call, so the control must not keep a reference
        // to it.
        UI::Container container;
        control.initControl(nullptr, container, data);
    }

    juce::Slider& slider() { return control.getSlider(); }

    // The control points at the skin and the history, so it is declared last and destroyed before
    // them.
    ProcessorWithHistory p;
    RecordingSkinAtUnit sizes;
    Shown<Control> control;
};
} // namespace

namespace
{
template <typename Control> void checkTrackEnds(bool vertical)
{
    SliderOnProcessor<Control> s(vertical ? 20 : 100, vertical ? 100 : 20);
    s.bind(s.p.entry(kit::Gain));

    auto& slider = s.slider();
    // The track is read from the look-and-feel, since that is where JUCE's slider gets its bounds
    // from. A margin of 2 on each side turns 100 by 20 into 96 by 16.
    const auto layout = slider.getLookAndFeel().getSliderLayout(slider);
    EXPECT_EQ(layout.sliderBounds,
              vertical ? juce::Rectangle<int>(2, 2, 16, 96) : juce::Rectangle<int>(2, 2, 96, 16));
    EXPECT_TRUE(layout.textBoxBounds.isEmpty());

    // The near end of the track is the minimum: the left end, or the bottom.
    const juce::Point<float> nearEnd = vertical ? juce::Point<float>(10, 98) : juce::Point<float>(2, 10);
    // y grows downwards, so on the vertical slider the far end, the maximum, is the small y of 2.
    const juce::Point<float> farEnd = vertical ? juce::Point<float>(10, 2) : juce::Point<float>(98, 10);
    // A press alone moves a linear slider to the mouse. The far end comes first, so the second
    // press has to cross the whole range from 2 to 0.
    press(slider, leftButton, farEnd);
    EXPECT_FLOAT_EQ(s.p.plain(kit::Gain), 2.0f);
    press(slider, leftButton, nearEnd);
    EXPECT_FLOAT_EQ(s.p.plain(kit::Gain), 0.0f);
}
} // namespace

TEST(SliderControls, ALinearTrackIsInsetByTheMarginAndItsEndsGiveMinimumAndMaximum)
{
    {
        SCOPED_TRACE("horizontal");
        checkTrackEnds<UI::HorizontalSliderControl>(false);
    }
    {
        SCOPED_TRACE("vertical");
        checkTrackEnds<UI::VerticalSliderControl>(true);
    }
}

TEST(SliderControls, ASkinThatArrivesAfterTheLayoutStillPlacesTheTrack)
{
    ProcessorWithHistory p;
    RecordingSkinAtUnit sizes(1.0f);
    Shown<UI::HorizontalSliderControl> control;
    control.setSize(100, 20);
    DSP::ParametersData data(p.entry(kit::Gain));
    UI::Container container;
    control.initControl(nullptr, container, data);
    // Size and binding are in place before the skin, so the track, whose margin comes from the
    // skin, has to be settled again at this point.
    control.setSkin(&sizes.skin);

    press(control.getSlider(), leftButton, {50, 10});
    // (50 - 2) / 96 = 0.5 of the track, which is 1.0 on a range from 0 to 2.
    EXPECT_FLOAT_EQ(p.plain(kit::Gain), 1.0f);
}

TEST(SliderControls, OneLeftDragIsOneGestureAndOneUndoStep)
{
    SliderOnProcessor<UI::KnobSliderControl> knob(60, 60);
    knob.bind(knob.p.entry(kit::Gain));
    HostEar ear(knob.p.host(kit::Gain));
    ASSERT_EQ(knob.p.history().getStepCount(), 0);

    // Dragging a knob to the right raises its value. The two drag steps report several changes,
    // all between one begin and one end.
    drag(knob.slider(), {30, 30}, {55, 30});
    EXPECT_EQ(ear.begins, 1);
    EXPECT_EQ(ear.ends, 1);
    EXPECT_GT(ear.changes, 1);
    EXPECT_EQ(knob.p.history().getStepCount(), 1);
    const float afterFirst = knob.p.plain(kit::Gain);
    EXPECT_GT(afterFirst, 1.0f);

    // Upwards raises the value too. The press is at the centre again, yet the value goes on from
    // where it stood, because a knob's drag is relative to the press.
    drag(knob.slider(), {30, 30}, {30, 10});
    EXPECT_EQ(ear.begins, 2);
    EXPECT_EQ(knob.p.history().getStepCount(), 2);
    EXPECT_GT(knob.p.plain(kit::Gain), afterFirst);

    // Undo takes back one drag at a time, and the knob follows.
    knob.p.processor->undo();
    EXPECT_FLOAT_EQ(knob.p.plain(kit::Gain), afterFirst);
    // The slider itself is checked as well, so an undo that changed the parameter but left the
    // knob behind would fail.
    EXPECT_FLOAT_EQ(static_cast<float>(knob.slider().getValue()), afterFirst);
    knob.p.processor->undo();
    EXPECT_FLOAT_EQ(knob.p.plain(kit::Gain), 1.0f);
}

TEST(SliderControls, OnlyTheLeftButtonMovesTheSliderOrOpensAStep)
{
    for (const auto& button : {kit::rightButton, kit::middleButton})
    {
        SCOPED_TRACE(button.isRightButtonDown() ? "right" : "middle");
        SliderOnProcessor<UI::HorizontalSliderControl> slider(100, 20);
        // The slider starts bound to Gain, and the one step in the history will come from the left
        // drag that follows.
        slider.bind(slider.p.entry(kit::Gain));
        // A left drag first: JUCE's slider would keep dragging from it if other buttons reached it.
        drag(slider.slider(), {50, 10}, {60, 10});
        const float value = slider.p.plain(kit::Gain);
        HostEar ear(slider.p.host(kit::Gain));

        // The press and the drag aim at places far from the current value, so a button that got
        // through would change it visibly.
        press(slider.slider(), button, {90, 10});
        drag(slider.slider(), {90, 10}, {10, 10}, button);
        slider.slider().mouseDoubleClick(kit::mouseEvent(slider.slider(), button, {90, 10}));
        EXPECT_FLOAT_EQ(slider.p.plain(kit::Gain), value);
        EXPECT_EQ(ear.begins, 0);
        EXPECT_EQ(ear.changes, 0);

        // No new step was opened: a later change still joins the drag's step.
        slider.p.setPlain(kit::Gain, 0.3f);
        // If the other button had opened a step, this change would have gone into it and the count
        // would be 2.
        EXPECT_EQ(slider.p.history().getStepCount(), 1);
    }
}

TEST(SliderControls, ADoubleClickOrAnAltClickReturnsToTheDefault)
{
    struct Case
    {
        const char* name;
        std::function<void(juce::Slider&)> click;
    };
    // A double-click reaches a component as an ordinary press followed by mouseDoubleClick, so the
    // first case sends both. The alt-click needs a single press.
    const Case cases[] = {
        {"double-click",
         [](juce::Slider& s)
         {
             press(s, leftButton, {30, 30});
             s.mouseDoubleClick(kit::mouseEvent(s, leftButton, {30, 30}));
         }},
        {"alt-click",
         [](juce::Slider& s) {
             press(s, altClick, {30, 30});
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SliderOnProcessor<UI::KnobSliderControl> knob(60, 60);
        knob.bind(knob.p.entry(kit::Gain));
        // The value has to be off the default first, or a click that did nothing would pass.
        knob.p.setPlain(kit::Gain, 1.75f);
        HostEar ear(knob.p.host(kit::Gain));

        c.click(knob.slider());
        EXPECT_FLOAT_EQ(knob.p.plain(kit::Gain), 1.0f);
        // The two ways may differ in how many gestures they make, so only their pairing and a
        // minimum of one are checked.
        EXPECT_EQ(ear.begins, ear.ends);
        EXPECT_GE(ear.begins, 1);
    }
}

TEST(SliderControls, WithoutAnEntryOrAHostParameterTheSliderKeepsJucesDefaults)
{
    // One has no entry at all, the other an entry without a host parameter. Both have to leave the
    // slider as JUCE made it, with a range from 0 to 10 and value 0.
    DSP::ParametersData empty;
    DSP::ParametersData noHost(DSP::AudioParameterData{});
    for (auto* data : {&empty, &noHost})
    {
        SliderOnProcessor<UI::KnobSliderControl> knob(60, 60);
        // The second round binds again, to show that repeating it on an unbound control changes
        // nothing either.
        for (int time = 0; time < 2; ++time)
        {
            knob.bind(*data);
            EXPECT_DOUBLE_EQ(knob.slider().getMinimum(), 0.0);
            EXPECT_DOUBLE_EQ(knob.slider().getMaximum(), 10.0);
            EXPECT_DOUBLE_EQ(knob.slider().getValue(), 0.0);
        }
        // With nothing bound, a change of the processor's parameter must not reach the slider.
        knob.p.setPlain(kit::Gain, 1.5f);
        EXPECT_DOUBLE_EQ(knob.slider().getValue(), 0.0);
    }
}

TEST(SliderControls, AParameterItsTreeDoesNotHoldUnbindsTheControl)
{
    SliderOnProcessor<UI::KnobSliderControl> knob(60, 60);
    knob.bind(knob.p.entry(kit::Gain));
    knob.p.setPlain(kit::Gain, 1.5f);
    ASSERT_FLOAT_EQ(static_cast<float>(knob.slider().getValue()), 1.5f);

    // The hidden parameter named against the exposed tree.
    auto stray = knob.p.entry(kit::Internal);
    // The entry now names a parameter that cannot be found in the tree it comes with, so there is
    // nothing to attach to.
    stray.valueTreeState = knob.p.entry(kit::Gain).valueTreeState;
    knob.bind(stray);

    // The earlier binding has to be gone as well. The slider no longer follows Gain and stays at
    // 1.5, the last value it was given.
    knob.p.setPlain(kit::Gain, 0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(knob.slider().getValue()), 1.5f);
    HostEar gain(knob.p.host(kit::Gain));
    HostEar internal(knob.p.host(kit::Internal));
    // The drag may still move the slider on screen, but neither the old parameter nor the stray
    // one may hear of it. The ears were attached after the change to 0.5, so that one is not
    // counted.
    drag(knob.slider(), {30, 30}, {50, 30});
    EXPECT_EQ(gain.changes + gain.begins + internal.changes + internal.begins, 0);
}

TEST(SliderControls, AHostChangeRedrawsTheBodyOnce)
{
    SliderOnProcessor<UI::KnobSliderControl> knob(60, 60);
    knob.bind(knob.p.entry(kit::Gain));
    auto& skin = knob.sizes.skin;

    // The first paint draws the body and keeps it, and the second reuses it and draws only the
    // overlay. That makes one body against two overlays.
    paintAtScale(knob.control, 1.0f);
    paintAtScale(knob.control, 1.0f);
    EXPECT_EQ(skin.knob.count, 1);
    EXPECT_EQ(skin.knobModulation.count, 2);

    knob.p.setPlain(kit::Gain, 0.25f);
    paintAtScale(knob.control, 1.0f);
    paintAtScale(knob.control, 1.0f);
    // The change made the kept body stale once, so of the two paints after it only the first draws
    // it again.
    EXPECT_EQ(skin.knob.count, 2);
    // The skin was given a pointer to the slider, so this reads its current value. 0.25 is exact
    // in a float and compares equal as a double.
    EXPECT_DOUBLE_EQ(skin.knob.last.slider->getValue(), 0.25);
}

TEST(SliderControls, ModulationRepaintsOnlyTheOverlay)
{
    SliderOnProcessor<UI::KnobSliderControl> knob(60, 60);
    knob.bind(knob.p.entry(kit::Gain));
    auto& skin = knob.sizes.skin;
    paintAtScale(knob.control, 1.0f);

    // The array has to live through the paint, because the skin is later found holding this very
    // address and not a copy.
    float values[2] = {0.5f, 1.5f};
    knob.control.visualizableValueChanged(kit::Gain, values, 2, 0.0f, 2.0f, 0.0f);
    paintAtScale(knob.control, 1.0f);
    EXPECT_EQ(skin.knob.count, 1);
    EXPECT_EQ(skin.knobModulation.last.numValues, 2u);
    EXPECT_EQ(skin.knobModulation.last.values, values);

    // Ending it sets the count of values to 0, so the overlay is still painted but has no marks to
    // draw, and the body stays as it was.
    knob.control.visualizationEnded(kit::Gain);
    paintAtScale(knob.control, 1.0f);
    EXPECT_EQ(skin.knob.count, 1);
    EXPECT_EQ(skin.knobModulation.last.numValues, 0u);
}

TEST(SliderControls, TheEndOfAVisualisationHidesTheMarks)
{
    UI::SizeReferenceComponent sizes;
    // The skin takes its sizes from this component, so it has to have its height before anything
    // is painted and has to outlive the skin.
    sizes.setSize(10, 360);
    UI::DefaultSkin skin(sizes);
    Shown<UI::KnobSliderControl> knob;
    knob.setSkin(&skin);
    knob.setControlColour(UI::toJuceColour(UI::Colors::blue));
    knob.setSize(60, 60);

    // The real skin is used here because the pixels matter. The knob is never bound, so its range
    // is still 0 to 10 and 7.5 lies inside it.
    const auto plain = paintAtScale(knob, 1.0f);
    float values[1] = {7.5f};
    knob.visualizableValueChanged(0ul, values, 1, 0.0f, 10.0f, 0.0f);
    const auto marked = paintAtScale(knob, 1.0f);
    knob.visualizationEnded(0ul);
    const auto ended = paintAtScale(knob, 1.0f);

    int differing = 0;
    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
        {
            // Each differing pixel adds one. The picture with marks has to differ somewhere, and
            // the one after the end nowhere.
            differing += plain.getPixelAt(x, y) != marked.getPixelAt(x, y);
            EXPECT_EQ(plain.getPixelAt(x, y), ended.getPixelAt(x, y)) << x << "," << y;
        }
    // Without this the test would also pass if the marks had never been drawn.
    EXPECT_GT(differing, 0);
}

TEST(SliderControls, TheMarginFollowsTheHeightAndThePixelScale)
{
    struct Case
    {
        const char* name;
        float unit;  // editor height / 360
        float scale; // physical pixels per unit
        // The body is measured in physical pixels and the overlay in the component's own units. At
        // scale 2 the body's margin is therefore 4 and its width 120 - 8 = 112, while the overlay
        // keeps 2 and 56.
        juce::Rectangle<float> body;
        juce::Rectangle<float> overlay;
    };
    // At a quarter of the height the margin is 1 and not 0.5, so it stays a whole number that also
    // fits the slider's integer bounds.
    const Case cases[] = {
        {"height 360, scale 1", 1.0f, 1.0f, {2, 2, 56, 36}, {2, 2, 56, 36}},
        {"height 360, scale 2", 1.0f, 2.0f, {4, 4, 112, 72}, {2, 2, 56, 36}},
        {"height 90, scale 1", 0.25f, 1.0f, {1, 1, 58, 38}, {1, 1, 58, 38}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SliderOnProcessor<UI::HorizontalSliderControl> slider(60, 40, c.unit);
        paintAtScale(slider.control, c.scale);
        EXPECT_EQ(slider.sizes.skin.horizontalSlider.last.bounds, c.body);
        EXPECT_EQ(slider.sizes.skin.horizontalSliderModulation.last.bounds, c.overlay);
        // The slider's own track uses the overlay's margin, whatever the scale. Mouse positions
        // and marks then agree: with k = 1 the track is 58 by 38.
        const int k = static_cast<int>(c.overlay.getX());
        EXPECT_EQ(slider.slider().getLookAndFeel().getSliderLayout(slider.slider()).sliderBounds,
                  juce::Rectangle<int>(k, k, 60 - 2 * k, 40 - 2 * k));
    }
}

TEST(SliderControls, AControlSmallerThanTwiceTheMarginWorksInARectangleOfNoSize)
{
    SliderOnProcessor<UI::HorizontalSliderControl> slider(3, 3);
    slider.bind(slider.p.entry(kit::Gain));
    paintAtScale(slider.control, 1.0f);
    // 3 - 2 * 2 would be -1, so the size is held at 0 while the corner stays at the margin.
    EXPECT_EQ(slider.sizes.skin.horizontalSlider.last.bounds, juce::Rectangle<float>(2, 2, 0, 0));
    EXPECT_EQ(slider.sizes.skin.horizontalSliderModulation.last.bounds, juce::Rectangle<float>(2, 2, 0, 0));

    // Presses on, before and after a track of no length leave a value in the range.
    for (float x : {2.0f, 0.0f, 3.0f})
    {
        // Turning a position into a share of a track of length 0 would divide by zero, so the
        // result is checked to be a finite number within Gain's range.
        press(slider.slider(), leftButton, {x, 1.0f});
        const float value = slider.p.plain(kit::Gain);
        EXPECT_TRUE(std::isfinite(value)) << x;
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 2.0f);
    }
}

TEST(SliderControls, ScreenReadersMeetTheInnerSliderUnderTheParametersTitle)
{
    SliderOnProcessor<UI::KnobSliderControl> knob(60, 60);
    knob.bind(knob.p.entry(kit::Gain));
    // Binding sets the title from the parameter's name, on the inner slider and on the control
    // alike.
    EXPECT_EQ(knob.slider().getTitle(), "Gain");
    EXPECT_EQ(knob.control.getTitle(), "Gain");

    // A title set later replaces the parameter's name on both components.
    knob.control.setControlTitle("Feedback", "How much comes back");
    EXPECT_EQ(knob.slider().getTitle(), "Feedback");
    EXPECT_EQ(knob.slider().getDescription(), "How much comes back");
    EXPECT_EQ(knob.control.getTitle(), "Feedback");
    // The description goes to the inner slider alone; the control around it carries only the
    // title.
    EXPECT_TRUE(knob.control.getDescription().isEmpty());
}
