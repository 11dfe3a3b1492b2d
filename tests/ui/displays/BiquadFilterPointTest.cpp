/*
 * Checks the draggable point of a filter curve: where it sits, what a drag writes and how it is
 * drawn. A drag turns the mouse position into a frequency and a vertical value and writes them to
 * the band's parameters; the point then sits where those parameters put it, as it does after a
 * host change. The horizontal scale is logarithmic from 20 to 20000 Hz, the vertical one linear
 * over the gain range, and the filter type picks gain or resonance for it.
 */
#include "DisplayTestKit.h"
#include "FilterBands.h"
#include "ui/skin/DefaultSkin.h"
#include "ui/support/RecordingSkin.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvel;
using namespace Korvel::Test;

namespace
{
// One band's point on a 600 x 300 curve at ±24 dB, with a bound filter that reports `type`.
struct PointRig
{
    explicit PointRig(DSP::BiquadFilterType type = DSP::Peak, float minGain = -24.0f, float maxGain = 24.0f)
    {
        curve.setSkin(&skin);
        curve.setSize(600, 300);
        auto record = bands.record();
        UI::Container container;
        curve.init(container, record);
        curve.setGainRange(minGain, maxGain);
        filter.types = {type};
        curve.setFilterRef(&filter);
        // JUCE calls resized() only when the size differs, so going to 301 and back makes the
        // curve lay itself out with the filter bound.
        curve.setSize(600, 301);
        curve.setSize(600, 300);
    }

    UI::BiquadFilterPoint& point() { return *curve.getPoints()[0]; }
    juce::Point<int> centre() { return point().getBounds().getCentre(); }
    FilterBands::Band& band() { return bands.bands[0]; }

    // Presses the point at its centre and drags it so that its centre would land on each target in turn.
    void drag(std::initializer_list<juce::Point<int>> targets)
    {
        auto& p = point();
        // The middle of the 14 x 14 point, so its centre follows the mouse.
        const juce::Point<float> grip(7.0f, 7.0f);
        p.mouseDown(pressAt(p, grip));
        // Event positions are relative to the point, which moves during the drag, so its position
        // is read again for each target.
        for (auto target : targets)
            p.mouseDrag(dragTo(p, grip, (target - p.getPosition()).toFloat()));
        p.mouseUp(dragTo(p, grip, grip));
    }

    FilterBands bands;
    UnitSizes sizes;
    RecordingSkin skin{&sizes};
    CurveProbe curve;
    FakeFilter filter;
};
} // namespace

TEST(BiquadFilterPoint, SitsAtItsFrequencyAndAtItsGainOrResonance)
{
    PointRig peak;
    FilterBands::set(*peak.band().frequency, 632.46f);
    FilterBands::set(*peak.band().gain, 12.0f);
    // 632.46 Hz is 1.5 of the 3 decades above 20 Hz, so x is 300; +12 is 12 of 48 dB below the
    // top, so y is 75.
    EXPECT_EQ(peak.centre(), juce::Point<int>(300, 75));
    FilterBands::set(*peak.band().resonance, -10.0f);
    EXPECT_EQ(peak.centre(), juce::Point<int>(300, 75)) << "a peak shows its gain";

    PointRig lowPass(DSP::LowPass);
    FilterBands::set(*lowPass.band().frequency, 632.46f);
    FilterBands::set(*lowPass.band().gain, 12.0f);
    EXPECT_EQ(lowPass.centre(), juce::Point<int>(300, 150)) << "a low-pass shows its resonance, 0";
    FilterBands::set(*lowPass.band().resonance, -12.0f);
    EXPECT_EQ(lowPass.centre(), juce::Point<int>(300, 225));
}

TEST(BiquadFilterPoint, ADragWritesFrequencyAndTheVerticalValueAsOneGesturePerEvent)
{
    for (auto type : {DSP::Peak, DSP::LowPass})
    {
        SCOPED_TRACE(type);
        PointRig rig(type);
        rig.drag({{450, 60}});
        // x 450 is 2.25 decades above 20 Hz, about 3557 Hz; y 60 is a fifth of the way down from
        // +24, which gives 24 - 9.6 = 14.4.
        EXPECT_NEAR(rig.band().frequency->get(), 3557.0f, 1.0f);
        auto* vertical = type == DSP::Peak ? rig.band().gain : rig.band().resonance;
        auto* other = type == DSP::Peak ? rig.band().resonance : rig.band().gain;
        EXPECT_NEAR(vertical->get(), 14.4f, 1e-3f);
        EXPECT_EQ(other->get(), 0.0f);
        EXPECT_EQ(rig.bands.gesturesBegun, 2) << "one per attachment written";
        EXPECT_EQ(rig.bands.gesturesEnded, 2);
        EXPECT_TRUE(rig.bands.everyValueInsideAGesture);
        EXPECT_LE(std::abs(rig.centre().x - 450), 1) << "where the parameters put it";
        EXPECT_LE(std::abs(rig.centre().y - 60), 1);

        rig.drag({{400, 100}, {420, 110}, {430, 120}});
        // The 2 from the first drag plus 2 for each of the three events.
        EXPECT_EQ(rig.bands.gesturesBegun, 8) << "each drag event writes its own gestures";
    }
}

TEST(BiquadFilterPoint, AClampedValueSnapsThePointBackAndHostChangesMoveItWithoutWriting)
{
    PointRig rig(DSP::Peak, -48.0f, 48.0f);
    rig.drag({{300, 20}}); // +41.6 dB asked, the parameter stops at +24
    EXPECT_EQ(rig.band().gain->get(), 24.0f);
    EXPECT_EQ(rig.centre().y, 75) << "where +24 sits, not under the mouse";
    // Asks for 44.8 and is clamped to the value it holds, so the point has to find its place
    // without an update.
    rig.drag({{300, 10}}); // already at +24: JUCE sends nothing back
    EXPECT_EQ(rig.centre().y, 75);

    const int gestures = rig.bands.gesturesBegun;
    FilterBands::set(*rig.band().frequency, 200.0f);
    FilterBands::set(*rig.band().gain, -24.0f);
    // -24 is 72 of 96 dB down, so y is 225; 200 Hz is one decade of three, so x is 200.
    EXPECT_EQ(rig.centre().y, 225);
    EXPECT_NEAR(rig.centre().x, 200, 1);
    EXPECT_EQ(rig.bands.gesturesBegun, gestures);
}

TEST(BiquadFilterPoint, AbsentParametersReadTheirDefaultsAndAreNeverWritten)
{
    FilterBands bands;
    UnitSizes sizes;
    RecordingSkin skin{&sizes};
    CurveProbe curve;
    curve.setSkin(&skin);
    curve.setSize(600, 300);
    // Only the gain is bound, while the low-pass below moves its resonance, so neither direction
    // of the drag has a parameter.
    auto record = bands.record({FilterBands::Gain});
    UI::Container container;
    curve.init(container, record);
    curve.setGainRange(-24.0f, 24.0f);
    FakeFilter filter;
    filter.types = {DSP::LowPass};
    curve.setFilterRef(&filter);
    curve.setSize(600, 301);

    auto& point = *curve.getPoints()[0];
    EXPECT_EQ(point.getFrequency(), 1000.0f);
    EXPECT_EQ(point.getResonance(), 0.0f);
    const auto before = point.getBounds().getCentre();
    point.mouseDown(pressAt(point, {7.0f, 7.0f}));
    point.mouseDrag(dragTo(point, {7.0f, 7.0f}, {107.0f, 57.0f}));
    EXPECT_EQ(bands.gesturesBegun, 0) << "a low-pass moves its absent resonance: nothing to write";
    EXPECT_EQ(point.getBounds().getCentre(), before);
}

TEST(BiquadFilterPoint, APointWithoutFrequencySitsAtTheLeftEdge)
{
    CurveProbe curve;
    curve.setSize(600, 300);
    DSP::ParametersData record;
    // A group without parameters still makes a point, but nothing is attached that could send even
    // the defaults.
    record.addGroup({});
    UI::Container container;
    curve.init(container, record);
    auto& point = *curve.getPoints()[0];
    EXPECT_EQ(point.getFrequency(), 0.0f) << "no parameter ever sent a value";
    curve.setGainRange(-24.0f, 24.0f);
    EXPECT_EQ(point.getBounds().getCentre(), juce::Point<int>(0, 150));
}

TEST(BiquadFilterPoint, WithoutAParentOrADisplayItKeepsItsPlaceUntilParented)
{
    UI::BiquadFilterPoint point(nullptr);
    point.setBounds(5, 6, 14, 14);
    point.onFilterParameterChanged(1000.0f, 0.0f, 0.0f);
    // JUCE gives a component without a parent the monitor's size as its parent size, so the exact
    // place is checked only where there is no display.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        EXPECT_EQ(point.getPosition(), juce::Point<int>(5, 6));
    }

    juce::Component parent;
    parent.setSize(600, 300);
    parent.addAndMakeVisible(point);
    point.setFilterScale(std::log10(20.0f), std::log10(20000.0f), -24.0f, 24.0f);
    // The frequency sent before there was a parent has been kept: log10(50) / 3 of 600 is 339.8,
    // cut to 339.
    EXPECT_EQ(point.getBounds().getCentre(), juce::Point<int>(339, 150));
}

TEST(BiquadFilterPoint, DrawsThroughTheSkinAndIsCutAlongTheFrame)
{
    PointRig rig;
    rig.curve.setControlColour(juce::Colours::orange);
    rig.curve.setActivity(0.5f);
    auto& point = rig.point();
    snapshot(point);
    ASSERT_EQ(rig.skin.filterPoint.count, 1);
    EXPECT_EQ(rig.skin.filterPoint.last.bounds, juce::Rectangle<float>(0.0f, 0.0f, 14.0f, 14.0f));
    EXPECT_EQ(rig.skin.filterPoint.last.colour, juce::Colours::orange);
    EXPECT_EQ(rig.skin.filterPoint.last.activity, 0.5f);

    // A point on the left edge, drawn by the default skin inside its display: cut along the frame.
    UnitSizes sizes;
    UI::DefaultSkin skin(sizes);
    juce::Component display;
    display.setSize(600, 300);
    UI::BiquadFilterPoint edge(nullptr);
    edge.setSkin(&skin);
    edge.setControlColour(juce::Colours::white);
    display.addAndMakeVisible(edge);
    edge.setSize(14, 14);
    edge.setFilterScale(std::log10(20.0f), std::log10(20000.0f), -24.0f, 24.0f);
    // 20 Hz is the left end of the scale, so half of the point lies outside the display.
    edge.onFilterParameterChanged(20.0f, 0.0f, 0.0f);
    ASSERT_EQ(edge.getBounds().getCentre(), juce::Point<int>(0, 150));
    const auto image = snapshot(display);
    EXPECT_LT(image.getPixelAt(0, 150).getAlpha(), 100) << "at most the quarter inside the inset frame";
    EXPECT_GT(image.getPixelAt(2, 150).getAlpha(), 200);
    EXPECT_EQ(image.getPixelAt(0, 140).getAlpha(), 0);
}
