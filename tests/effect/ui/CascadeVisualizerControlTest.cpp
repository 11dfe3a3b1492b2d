/*
 * Plays the cascade display with synthetic mouse events and hand-timed refreshes, then checks
 * three things: the parameter values a host would receive, the state of the dot model, and the
 * colours of the dots. Touch tests go through a fixture that binds the control to a real
 * processor, and listeners attached before the press record what is sent. The tests of timing,
 * colour, resizing and painting use a bare control with no parameters bound, since frames are made
 * without them. Time moves on only through the seconds passed to refresh, so results do not depend
 * on the speed of the machine.
 */
#include "effect/ui/CascadeVisualizerControl.h"

#include "effect/engine/VeltoParamEnum.h"
#include "effect/plugin/VeltoProcessor.h"
#include "plugin/model/TemporaryFolder.h"
#include "plugin/support/ProcessorFixture.h"
#include "support/AllocationGuard.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Korvel;
using Korvel::Test::leftButton;
using Korvel::Test::mouseEvent;
using Korvel::Test::rightButton;

namespace
{
// What the host hears of one parameter.
struct HostEar : juce::AudioProcessorParameter::Listener
{
    // The parameter keeps a plain pointer to this listener, so an ear has to be destroyed before
    // its parameter. The tests get this by declaring ears after the fixture.
    explicit HostEar(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~HostEar() override { parameter.removeListener(this); }

    // JUCE reports the normalised value from 0 to 1 here, not the plain one, so a switch arrives
    // as exactly 1 or 0.
    void parameterValueChanged(int, float value) override { values.push_back(value); }
    // Counts the start and the end alike: one complete gesture would add 2.
    void parameterGestureChanged(int, bool) override { ++gestures; }

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
    int gestures = 0;
};

// The display bound as the design binds it, on the product's processor: slot 0 CascadeShifter, slot 1
// CascadeShifterOnOff. 800 x 320 as in the editor at its default size.
struct BoundDisplay
{
    // The parameter data and the container are locals that end with this constructor, so the
    // display cannot reach back into either of them after initControl.
    BoundDisplay()
        : processor(std::make_unique<VeltoProcessor>(Korvel::Test::foldersBelow(folder.path().string())))
    {
        processor->prepareToPlay(48000.0, 512);
        auto& table = processor->getParameterTrees().audioParameters;
        DSP::ParametersData data;
        // The slot number decides the role of a parameter: 0 is played as the shift, 1 as the
        // switch. Exchanging them leaves both getters null.
        data.addGroup({{0ul, table.at(CascadeShifter)}, {1ul, table.at(CascadeShifterOnOff)}});
        UI::Container container;
        display = std::make_unique<CascadeVisualizerControl>();
        display->setSize(800, 320);
        display->initControl(nullptr, container, data);
    }

    // Dereferences without a check, so it may be called only while the display exists and its
    // bindings were accepted.
    juce::RangedAudioParameter& shift() { return *display->getShiftParameter(); }
    juce::RangedAudioParameter& onOff() { return *display->getOnOffParameter(); }
    // Goes from the normalised value back to the plain range, -2000 to 2000 in these tests.
    float shiftValue() { return shift().convertFrom0to1(shift().getValue()); }
    bool isOn() { return onOff().getValue() >= 0.5f; }

    void press(juce::Point<float> at, juce::ModifierKeys mods = leftButton)
    {
        display->mouseDown(mouseEvent(*display, mods, at));
    }
    void drag(juce::Point<float> at) { display->mouseDrag(mouseEvent(*display, leftButton, at)); }
    void release(juce::Point<float> at, juce::ModifierKeys mods = leftButton)
    {
        display->mouseUp(mouseEvent(*display, mods, at));
    }

    // The order of these members matters. The folder comes first because the processor is built on
    // its path, and the display comes last so that it is destroyed before the processor whose
    // parameters it uses.
    Korvel::Test::TemporaryFolder folder;
    std::unique_ptr<VeltoProcessor> processor;
    std::unique_ptr<CascadeVisualizerControl> display;
};
} // namespace

// The shift is the distance from the centre as a share of half the width, times 2000. At x = 200
// on 800 px that is (200 - 400) / 400 * 2000 = -1000. Positions outside the display are clamped,
// so -300 gives -2000 and not -3500.
TEST(CascadeVisualizerControl, ATouchPlaysTheShifterFromTheHorizontalPositionWithoutAGesture)
{
    const struct
    {
        const char* name;
        float pressX;
        float dragX;
        float shiftWhilePressed;
    } cases[] = {
        {"left edge", 0.0f, 0.0f, -2000.0f},
        {"centre", 400.0f, 400.0f, 0.0f},
        {"right edge", 800.0f, 800.0f, 2000.0f},
        {"a quarter", 400.0f, 200.0f, -1000.0f},
        {"dragged past the left edge", 100.0f, -300.0f, -2000.0f},
        {"dragged past the right edge", 700.0f, 1500.0f, 2000.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoundDisplay d;
        HostEar shiftEar(d.shift()), onOffEar(d.onOff());

        d.press({c.pressX, 100.0f});
        EXPECT_TRUE(d.display->isTouched());
        EXPECT_TRUE(d.isOn());
        d.drag({c.dragX, 120.0f});
        // The value has been through the normalised range and back, hence a tolerance. The 0 after
        // the release is compared exactly.
        EXPECT_NEAR(d.shiftValue(), c.shiftWhilePressed, 0.01f);

        d.release({c.dragX, 120.0f});
        EXPECT_FALSE(d.display->isTouched());
        EXPECT_FALSE(d.isOn());
        EXPECT_EQ(d.shiftValue(), 0.0f);
        // Two values in all: the drag must not send the switch's 1 again while the touch lasts.
        EXPECT_EQ(onOffEar.values, (std::vector<float>{1.0f, 0.0f}));
        EXPECT_EQ(shiftEar.gestures + onOffEar.gestures, 0);
        // A shift that stays 0 is never sent.
        if (c.shiftWhilePressed == 0.0f)
            EXPECT_TRUE(shiftEar.values.empty());
        else
            EXPECT_FALSE(shiftEar.values.empty());
    }
}

TEST(CascadeVisualizerControl, TheRightButtonNeitherTouchesNorOpensTheValueEditor)
{
    BoundDisplay d;
    EXPECT_EQ(d.display->getEditorMode(), UI::UIControl::editorNever);
    HostEar shiftEar(d.shift()), onOffEar(d.onOff());
    d.press({10.0f, 10.0f}, rightButton);
    d.release({10.0f, 10.0f}, rightButton);
    EXPECT_FALSE(d.display->isTouched());
    EXPECT_TRUE(shiftEar.values.empty());
    EXPECT_TRUE(onOffEar.values.empty());
}

TEST(CascadeVisualizerControl, ATouchEndsWhenTheDisplayOrAPageAboveItIsHiddenOrTheDisplayIsDestroyed)
{
    const struct
    {
        const char* name;
        std::function<void(BoundDisplay&, juce::Component& page)> end;
    } cases[] = {
        {"the display hidden", [](BoundDisplay& d, juce::Component&) { d.display->setVisible(false); }},
        {"its page hidden", [](BoundDisplay&, juce::Component& page) { page.setVisible(false); }},
        {"destroyed", [](BoundDisplay& d, juce::Component&) { d.display.reset(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoundDisplay d;
        juce::Component page;
        page.setVisible(true);
        // JUCE components start invisible, and hiding one that is already hidden changes nothing,
        // so both must be shown first. Adding the child with addChildComponent leaves its visible
        // flag alone and gives the page no ownership.
        d.display->setVisible(true);
        page.addChildComponent(*d.display);

        d.press({100.0f, 100.0f});
        ASSERT_TRUE(d.isOn());
        // x = 100 plays (100 - 400) / 400 * 2000 = -1500, so the 0 expected later proves a reset.
        ASSERT_NE(d.shiftValue(), 0.0f);
        // Taken from the processor's table and not through the fixture's shift() and onOff(),
        // which go through the display and could not be used once a case has destroyed it.
        auto& shift = *d.processor->getParameterTrees().audioParameters.at(CascadeShifter).audioParameter;
        auto& onOff =
            *d.processor->getParameterTrees().audioParameters.at(CascadeShifterOnOff).audioParameter;

        c.end(d, page);
        EXPECT_EQ(onOff.getValue(), 0.0f);
        EXPECT_EQ(shift.convertFrom0to1(shift.getValue()), 0.0f);

        // A drag or release that still arrives plays nothing.
        if (d.display != nullptr)
        {
            EXPECT_FALSE(d.display->isTouched());
            d.drag({50.0f, 100.0f});
            d.release({50.0f, 100.0f});
            EXPECT_EQ(onOff.getValue(), 0.0f);
            EXPECT_EQ(shift.convertFrom0to1(shift.getValue()), 0.0f);
        }
    }
}

TEST(CascadeVisualizerControl, BindingsOfAnotherKindLeaveTheDisplayUnplayed)
{
    BoundDisplay d;
    auto& table = d.processor->getParameterTrees().audioParameters;
    DSP::ParametersData swapped;
    swapped.addGroup({{0ul, table.at(CascadeShifterOnOff)}, {1ul, table.at(CascadeShifter)}});
    CascadeVisualizerControl display;
    display.setSize(800, 320);
    UI::Container container;
    display.initControl(nullptr, container, swapped);
    EXPECT_EQ(display.getShiftParameter(), nullptr);
    EXPECT_EQ(display.getOnOffParameter(), nullptr);

    // The ears listen to the table's parameters directly because this display's own getters return
    // null.
    HostEar shiftEar(*table.at(CascadeShifter).audioParameter),
        onOffEar(*table.at(CascadeShifterOnOff).audioParameter);
    display.mouseDown(mouseEvent(display, leftButton, {0.0f, 10.0f}));
    display.mouseUp(mouseEvent(display, leftButton, {0.0f, 10.0f}));
    EXPECT_TRUE(shiftEar.values.empty());
    EXPECT_TRUE(onOffEar.values.empty());
}

TEST(CascadeVisualizerControl, FramesComeOncePer25MillisecondsOfRefreshTimeAndTheClocksRunAtAnySize)
{
    CascadeVisualizerControl display;
    display.setSize(800, 320);
    auto& model = display.getModel();

    display.refresh(0.01);
    display.refresh(0.01);
    EXPECT_EQ(model.currentRow, 0u);
    EXPECT_NEAR(display.getFrameClock(), 0.02, 1e-12);
    // The third step brings the clock to 0.03, past 0.025. It then restarts at 0 instead of
    // carrying the extra 0.005 over.
    display.refresh(0.01);
    EXPECT_EQ(model.currentRow, 1u);
    EXPECT_EQ(display.getFrameClock(), 0.0);

    // A long pass still makes one frame; the excess is dropped.
    display.refresh(0.2);
    EXPECT_EQ(model.currentRow, 2u);
    EXPECT_EQ(display.getFrameClock(), 0.0);

    // No pixels: no frame, but the ripple phase turns (0.8 cycles a second with no touch yet).
    display.setSize(0, 320);
    const double phase = display.getPhase();
    display.refresh(0.25);
    EXPECT_EQ(model.currentRow, 2u);
    EXPECT_NEAR(display.getPhase(), phase + 0.2, 1e-9);
    EXPECT_EQ(display.getFrameClock(), 0.0);
}

TEST(CascadeVisualizerControl, TheRippleRisesOverOneSecondAfterAPressAndStaysFull)
{
    BoundDisplay d;
    // -1 stands for "no rise running", both before the first touch and once the ripple is full, so
    // it does not tell whether the display is touched.
    EXPECT_EQ(d.display->getRippleTime(), -1.0);
    d.press({400.0f, 160.0f});
    EXPECT_EQ(d.display->getRippleTime(), 0.0);
    d.display->refresh(0.5);
    EXPECT_EQ(d.display->getRippleTime(), 0.5);
    d.display->refresh(0.5);
    // Full from here on, until the release.
    EXPECT_EQ(d.display->getRippleTime(), -1.0);
    d.display->refresh(0.5);
    EXPECT_EQ(d.display->getRippleTime(), -1.0);
    d.release({400.0f, 160.0f});
}

TEST(CascadeVisualizerControl, DotsTakeTheHighlightTheControlOrTheDimColourWithTheirRowsAlpha)
{
    CascadeVisualizerControl display;
    display.setControlColour(UI::toJuceColour(UI::Colors::blue));
    // Each colour channel drops to about two thirds: 0xB8 becomes 0x7A and 0xF8 becomes 0xA5.
    EXPECT_EQ(CascadeVisualizerControl::dimColourOf(display.getControlColour()), juce::Colour(0xFF007AA5));

    using Dot = CascadeVisualizerHelper::DrawingPoint;
    // Any brightness above 0 counts as lit and its amount does not alter the colour. The highlight
    // flag matters only for a lit dot: the second case sets it and still gets the dim colour.
    // Alpha comes from the row alone, as 0.4 * 255 = 102 = 0x66.
    const struct
    {
        const char* name;
        Dot dot;
        juce::uint32 argb;
    } cases[] = {
        {"unlit, a middle row", {0, 0, 1, 0.0f, 1.0f, false}, 0xFF007AA5},
        {"unlit, the second row", {0, 0, 1, 0.0f, 0.8f, true}, 0xCC007AA5},
        {"lit dry, the bottom row", {0, 0, 1, 0.4f, 0.4f, true}, 0x66EEE2DF},
        {"lit wet, a middle row", {0, 0, 1, 0.5f, 1.0f, false}, 0xFF00B8F8},
        {"before any frame", {}, 0x00007AA5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(display.colourOf(c.dot).getARGB(), c.argb);
    }
    EXPECT_EQ(CascadeVisualizerControl::alphaByteOf(0.4f), 102);
    EXPECT_EQ(CascadeVisualizerControl::alphaByteOf(0.8f), 204);
    EXPECT_EQ(CascadeVisualizerControl::alphaByteOf(1.0f), 255);
    EXPECT_EQ(CascadeVisualizerControl::alphaByteOf(-1.0f), 0);
}

TEST(CascadeVisualizerControl, AResizeMakesTheNextFrameUnsmoothed)
{
    CascadeVisualizerControl display;
    display.setSize(800, 320);
    display.refresh(0.03);
    display.setSize(800, 640);
    display.refresh(0.03);
    // Row height is 640 / 16 = 40 and the radius 0.35 of that, 14. A smoothed frame would have
    // moved from 7 to just 7.35.
    EXPECT_FLOAT_EQ(display.getModel().points[4][4].radius, 14.0f);
    display.refresh(0.03);
    EXPECT_FLOAT_EQ(display.getModel().points[4][4].radius, 14.0f);
}

TEST(CascadeVisualizerControl, ARefreshThatMakesAFrameAllocatesNothing)
{
    CascadeVisualizerControl display;
    display.setSize(800, 320);
    // One frame is made before the guard starts, so that one-time setup is not counted. Each 0.03
    // step is longer than 25 ms and therefore makes a frame.
    display.refresh(0.03);
    Korvel::Test::AllocationGuard guard;
    for (int i = 0; i < 10; ++i)
        display.refresh(0.03);
    EXPECT_EQ(guard.count(), 0u);
}

TEST(CascadeVisualizerControl, PaintsNothingInSoftware)
{
    // Lit dots and all: the display's pixels come from OpenGL only.
    CascadeVisualizerControl display;
    display.setControlColour(UI::toJuceColour(UI::Colors::blue));
    display.setSize(160, 64);
    display.refresh(0.03);
    // The image is cleared on creation, so a pixel that nobody paints reads as 0. The Graphics
    // object ends before the pixels are read.
    juce::Image image(juce::Image::ARGB, 160, 64, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        display.paintEntireComponent(g, false);
    }
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getARGB(), 0u) << x << ", " << y;
}
