/*
 * Drives the complete filter display, a control holding a grid and a curve with draggable points,
 * and checks how calls on the control reach its two children. Most tests use a rig that
 * initialises the control from band parameters and leaves the filter unbound, so a test that needs
 * one binds it before setting the scale. Drawing is checked through recorded fills or real pixels,
 * and the last test runs drags through a real processor's undo history.
 */
#include "DisplayTestKit.h"
#include "FilterBands.h"
#include "RecordingContext.h"
#include "dsp/framework/HistoryManager.h"
#include "plugin/model/TemporaryFolder.h"
#include "plugin/support/ProcessorFixture.h"
#include "ui/skin/DefaultSkin.h"
#include "ui/support/RecordingSkin.h"

#include <gtest/gtest.h>

using namespace Korvel;
using namespace Korvel::Test;

namespace
{
// A display of `bandCount` peak bands on 600 x 300, built as the control factory builds it.
struct ControlRig
{
    // The container's colour has to be set before initControl, which passes it on to the curve and
    // the grid. The filter's types are filled in here but not read until a test binds the filter.
    explicit ControlRig(int bandCount = 1) : bands(bandCount)
    {
        control.setSkin(&skin);
        control.setSize(600, 300);
        auto record = bands.record();
        UI::Container container;
        container.color = UI::Color{0x00, 0xB8, 0xF8, 0xFF, true};
        control.initControl(nullptr, container, record);
        filter.types.assign(static_cast<std::size_t>(bandCount), DSP::Peak);
    }

    // Members are destroyed in reverse order, so the parameters, sizes and skin the control points
    // to outlive it. The skin takes the address of the sizes and must follow them.
    FilterBands bands;
    UnitSizes sizes;
    RecordingSkin skin{&sizes};
    ControlProbe control;
    FakeFilter filter;
};
} // namespace

TEST(FilterControl, StartsAtPlusMinus64DecibelsOverTheAudibleRangeWithTheFilterDisplaysGrid)
{
    ControlRig rig;
    auto& curve = rig.control.getCurve();
    auto& grid = rig.control.getGrid();
    EXPECT_EQ(curve.getMinGain(), -64.0f);
    EXPECT_EQ(curve.getMaxGain(), 64.0f);
    EXPECT_EQ(curve.getAxis().minFrequency, 20.0f);
    EXPECT_EQ(curve.getAxis().maxFrequency, 20000.0f);
    EXPECT_EQ(grid.topValue, 64.0f);
    EXPECT_EQ(grid.bottomValue, -64.0f);
    EXPECT_EQ(grid.getAxis().minFrequency, 20.0f);
    EXPECT_FALSE(grid.showFrequencyLabels);
    EXPECT_FALSE(grid.showValueLines);
    EXPECT_TRUE(grid.clipToFrame);
    EXPECT_EQ(grid.getBounds(), rig.control.getLocalBounds());
    EXPECT_EQ(curve.getBounds(), rig.control.getLocalBounds());
    // The control covers its whole area itself; the curve lies over the grid and must let it show
    // through.
    EXPECT_TRUE(rig.control.isOpaque());
    EXPECT_FALSE(curve.isOpaque());

    EXPECT_EQ(curve.getControlColour(), juce::Colour(0xff00b8f8)) << "the design's colour reaches the curve";
    EXPECT_EQ(grid.getControlColour(), juce::Colour(0xff00b8f8));
    EXPECT_EQ(curve.getPoints().size(), 1u);
}

TEST(FilterControl, TheFrameDimsWithActivityAndOnlyTheCurveFollowsIt)
{
    // The two alphas are 0.41 and 0.4 as bytes: 104.55 rounds to 105, and 0.4 * 255 is 102.
    // Activity thus changes the frame by just three steps.
    for (auto [activity, alpha] : {std::pair{1.0f, 105}, {0.0f, 102}})
    {
        ControlRig rig;
        rig.control.setActivity(activity);
        juce::Image image(juce::Image::ARGB, 600, 300, true, juce::SoftwareImageType());
        RecordingContext context(image);
        {
            juce::Graphics g(context);
            rig.control.drawInCache(g, {0.0f, 0.0f, 600.0f, 300.0f});
        }
        ASSERT_EQ(context.fills.size(), 1u);
        EXPECT_EQ(context.fills[0].colour.getAlpha(), alpha) << activity;
        EXPECT_EQ(rig.control.getCurve().getActivity(), activity);
        EXPECT_EQ(rig.control.getGrid().getActivity(), 1.0f) << "the grid keeps its own";
    }
}

TEST(FilterControl, AScaleMovesThePointsAtOnceAndTheGridOnlyForMinBelowMax)
{
    // A gain of 6 on a scale of ±12 lies at (1 - 18 / 24) * 300 = 75, a quarter of the way down.
    // No refresh is called in between, so the point has to move within setFilterScale.
    ControlRig rig;
    FilterBands::set(*rig.bands.bands[0].gain, 6.0f);
    rig.control.setFilterRef(&rig.filter);
    rig.control.setFilterScale(-12.0f, 12.0f, 20.0f, 20000.0f);
    const auto& point = *rig.control.getCurve().getPoints()[0];
    EXPECT_EQ(point.getBounds().getCentre().y, 300 / 4);
    EXPECT_EQ(rig.control.getGrid().topValue, 12.0f);
    EXPECT_EQ(rig.control.getGrid().bottomValue, -12.0f);

    // Curve and grid part ways here: the curve accepts any finite unequal bounds, the grid keeps
    // ±12 because its top must lie above its bottom.
    rig.control.setFilterScale(24.0f, -24.0f, 20.0f, 20000.0f);
    EXPECT_EQ(rig.control.getCurve().getMinGain(), 24.0f) << "the curve turns upside down";
    EXPECT_EQ(rig.control.getGrid().topValue, 12.0f) << "the grid does not";

    // Equal bounds are refused by both, so each still holds what it last accepted.
    rig.control.setFilterScale(5.0f, 5.0f, 20.0f, 20000.0f);
    EXPECT_EQ(rig.control.getCurve().getMinGain(), 24.0f);
    EXPECT_EQ(rig.control.getGrid().bottomValue, -12.0f);
}

TEST(FilterControl, TheCurveIsComposedOverTheGridInsideTheFrame)
{
    ControlRig rig;
    UI::DefaultSkin skin(rig.sizes);
    rig.control.setSkin(&skin);
    rig.control.setControlColour(juce::Colours::white);
    rig.control.setFilterRef(&rig.filter);
    rig.control.setFilterScale(-24.0f, 24.0f, 20.0f, 20000.0f);
    const auto image = snapshot(rig.control);

    const auto background = image.getPixelAt(250, 40);
    // On a logarithmic axis 1 kHz lies at log(1000 / 20) / log(20000 / 20) = 0.566 of the width,
    // which is 339.8 of 600 and falls in column 339.
    const auto gridLine = image.getPixelAt(339, 40); // the 1 kHz line
    const auto curve = image.getPixelAt(250, 150);   // the flat point curve
    EXPECT_GT(gridLine.getBrightness(), background.getBrightness());
    EXPECT_GT(curve.getBrightness(), gridLine.getBrightness());
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colours::black) << "outside the rounded frame";
}

TEST(FilterControl, ADragIsOneUndoStepOfTheProcessorsHistory)
{
    TemporaryFolder folder;
    FixtureProcessor processor(foldersBelow(folder.path().string()));
    processor.prepareToPlay(48000.0, 512);
    DSP::ParametersData record;
    // A single gain entry under key 2, the gain key of the filter bands; without a frequency the
    // drags below can change the gain alone.
    record.addGroup({{2ul, processor.getParameterTrees().audioParameters.at(Gain)}});

    UnitSizes sizes;
    RecordingSkin skin{&sizes};
    ControlProbe control;
    control.setSkin(&skin);
    control.setSize(600, 300);
    UI::Container container;
    control.initControl(nullptr, container, record);
    control.setHistoryManager(processor.getCore().getHistoryManager());
    FakeFilter filter;
    control.setFilterRef(&filter);
    // The scale runs over the parameter's raw values here, so its initial 1.0 sits at half height,
    // 150 of 300.
    control.setFilterScale(0.0f, 2.0f, 20.0f, 20000.0f);
    // Points get their size on a resize after a filter is bound, and setting the same size again
    // would not trigger one. One more pixel does.
    control.setSize(600, 301);
    auto& history = *processor.getCore().getHistoryManager();
    // Setting up must not leave a step behind, or the count below would be off.
    ASSERT_FALSE(history.canUndo());

    auto& point = *control.getCurve().getPoints()[0];
    auto drag = [&point](std::initializer_list<int> heights)
    {
        const juce::Point<float> grip(7.0f, 7.0f);
        point.mouseDown(pressAt(point, grip));
        // Mouse positions are relative to the point, which moves while it is dragged, so its
        // position is read afresh for each target height.
        for (int y : heights)
            point.mouseDrag(dragTo(point, grip, (juce::Point<int>(300, y) - point.getPosition()).toFloat()));
        point.mouseUp(dragTo(point, grip, grip));
    };
    // Three moves in one press, ending at height 60, which is 2 * (1 - 60 / 301) = 1.6. The second
    // drag ends near 0.4, so the first undo returns to 1.6 and the next to the initial 1.0. Five
    // moves make two steps because a step spans press to release.
    drag({75, 70, 60});
    drag({250, 240});
    EXPECT_EQ(history.getStepCount(), 2);

    processor.undo();
    EXPECT_NEAR(processor.getCore().getParameterAt(Gain)->getRawValue(), 1.6f, 0.01f);
    processor.undo();
    EXPECT_FLOAT_EQ(processor.getCore().getParameterAt(Gain)->getRawValue(), 1.0f);
    EXPECT_EQ(point.getBounds().getCentre().y, 150) << "the host's change moved the point back";
}
