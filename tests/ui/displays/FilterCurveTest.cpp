/*
 * Checks what the filter curve draws, when it queries its filter, and how its points follow scale,
 * filter type and activity. A rig ties a curve to band parameters and a fake filter, draws into a
 * recording context and finds the strokes again by colour, which is what tells the point curve,
 * its fill and the channel curves apart. Draws query with force and refreshes without it, while
 * the modulation state of the bands decides how many channels are asked. The last test replaces
 * the fake with a real filter group.
 */
#include "DisplayTestKit.h"
#include "FilterBands.h"
#include "RecordingContext.h"
#include "dsp/blocks/FilterGroup.h"
#include "support/BlockTestKit.h"
#include "ui/displays/DisplayMath.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/support/RecordingSkin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Korvel;
using namespace Korvel::Test;
using Key = FilterBands::Key;

namespace
{
const juce::Colour kBlue(0xff00b8f8);
const juce::Colour kPointCurve = UI::toJuceColour(UI::Colors::white);

// A curve of `bandCount` peak bands on 600 x 300 at ±24 dB, bound to a fake filter, one unit per pixel.
struct CurveRig
{
    // The filter's types are set before it is bound, since binding copies them to the points. The
    // size is set before binding as well, so the points have no size until a test resizes the
    // curve.
    explicit CurveRig(int bandCount = 1, std::vector<Key> keys = {FilterBands::Frequency,
                                                                  FilterBands::Resonance, FilterBands::Gain})
        : bands(bandCount)
    {
        curve.setSkin(&skin);
        curve.setControlColour(kBlue);
        curve.setSize(600, 300);
        auto record = bands.record(keys);
        UI::Container container;
        curve.init(container, record);
        curve.setGainRange(-24.0f, 24.0f);
        filter.types.assign(static_cast<std::size_t>(bandCount), DSP::Peak);
        curve.setFilterRef(&filter);
    }

    RecordingContext& draw()
    {
        // A fresh image and context for every draw, so the recorded fills belong to the latest
        // draw alone.
        image = juce::Image(juce::Image::ARGB, 600, 300, true, juce::SoftwareImageType());
        context = std::make_unique<RecordingContext>(image);
        juce::Graphics g(*context);
        curve.drawInCache(g, {0.0f, 0.0f, 600.0f, 300.0f});
        return *context;
    }

    // Strokes drawn in this colour (the curve's outline, not its fill).
    std::vector<RecordingContext::Fill> strokesIn(juce::Colour colour) const
    {
        std::vector<RecordingContext::Fill> found;
        // The match includes alpha: the same colour at a lower alpha, as used for the fill under
        // the point curve, is not found.
        for (const auto& f : context->fills)
            if (f.colour == colour) found.push_back(f);
        return found;
    }

    int channelCurves() const
    {
        // Looks through the colours of channels 0 to 3, more than the two channels the tests
        // modulate, so a surplus curve would be counted too.
        int n = 0;
        for (int i = 0; i < 4; ++i)
            n += static_cast<int>(strokesIn(UI::DisplayMath::channelCurveColour(kBlue, i)).size());
        return n;
    }

    // The context is declared after the image it draws on and is therefore destroyed first; skin
    // and bands likewise outlive the curve.
    FilterBands bands;
    UnitSizes sizes;
    RecordingSkin skin{&sizes};
    CurveProbe curve;
    FakeFilter filter;
    juce::Image image;
    std::unique_ptr<RecordingContext> context;
};
} // namespace

TEST(FilterCurve, ThePointCurveIsTheBandsResponseOnTheGainScale)
{
    CurveRig rig;
    rig.draw();
    auto flat = rig.strokesIn(kPointCurve);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_NEAR(flat[0].bounds().getCentreY(), 150.0f, 1e-3f) << "a peak of 0 dB is flat, at h/2";
    EXPECT_NEAR(flat[0].bounds().getHeight(), 1.125f, 1e-3f) << "0.75 of a border thick";
    // The cast selects the overload of withAlpha that takes a byte. The other takes a float from 0
    // to 1, and a plain int would be ambiguous between them.
    const auto fill = rig.strokesIn(kPointCurve.withAlpha(static_cast<juce::uint8>(0x1a)));
    ASSERT_EQ(fill.size(), 1u) << "a faint fill under the point curve";
    EXPECT_FLOAT_EQ(fill[0].bounds().getBottom(), 300.0f);

    FilterBands::set(*rig.bands.bands[0].gain, 6.0f);
    rig.draw();
    const auto peak = rig.strokesIn(kPointCurve);
    ASSERT_EQ(peak.size(), 1u);
    // The bounds include the stroke's thickness, so half of 1.125 is added to get from its upper
    // edge to the centre line. The peak is then expected at 300 * (1 - 30 / 48) = 112.5, where 30
    // is 6 dB counted from the bottom at -24.
    EXPECT_NEAR(peak[0].bounds().getY() + 1.125f / 2.0f, 300.0f * (1.0f - 30.0f / 48.0f), 0.2f)
        << "+6 dB at 1 kHz tops out 30 of 48 dB up";
}

TEST(FilterCurve, ChannelCurvesFollowModulationAndTheFiltersChannels)
{
    // The number of curves is the modulated channel count, limited by the channels the filter has:
    // two modulated channels on a mono filter give one. With bands but no modulation there are
    // none, because the point curve already shows the response. Without bands there is no point
    // curve, so channel 0 is drawn regardless, unless the filter has no channels.
    struct Case
    {
        const char* name;
        int bands;
        unsigned long modulatedChannels; // 0: no modulation
        unsigned long filterChannels;
        unsigned long curves;
    };
    const Case cases[] = {
        {"no modulation", 1, 0, 2, 0},
        {"no bands: channel 0 always", 0, 0, 2, 1},
        {"stereo modulation", 1, 2, 2, 2},
        {"one of two bands modulated", 2, 2, 2, 2},
        {"a mono filter under a stereo band", 1, 2, 1, 1},
        {"a filter not yet prepared", 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CurveRig rig(c.bands);
        rig.filter.channels = c.filterChannels;
        // The last band is modulated, so in the case with two bands a search that stops at the
        // first would find nothing. Cases without bands have no modulation and never reach back().
        if (c.modulatedChannels > 0)
            FilterBands::modulate(*rig.bands.bands.back().modelFrequency, c.modulatedChannels);
        rig.draw();

        // One query per curve, in channel order and with one frequency per pixel column; an extra
        // query would mean work for a curve that is not drawn.
        ASSERT_EQ(rig.filter.queries.size(), c.curves);
        for (unsigned long i = 0; i < c.curves; ++i)
        {
            EXPECT_EQ(rig.filter.queries[i].channel, i);
            EXPECT_EQ(rig.filter.queries[i].count, 600u);
            EXPECT_TRUE(rig.filter.queries[i].force) << "a draw always asks";
        }
        EXPECT_EQ(rig.channelCurves(), static_cast<int>(c.curves));
        EXPECT_EQ(rig.strokesIn(kPointCurve).size(), c.bands > 0 ? 1u : 0u);
    }

    CurveRig stereo;
    FilterBands::modulate(*stereo.bands.bands[0].modelGain, 2);
    stereo.draw();
    const auto second = stereo.strokesIn(UI::DisplayMath::channelCurveColour(kBlue, 1));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(second[0].colour.getLightness(), kBlue.getLightness() + 0.1f, 0.01f);
    EXPECT_EQ(stereo.strokesIn(kBlue).size(), 1u) << "channel 0 in the control's colour";
}

TEST(FilterCurve, AbsentBandParametersAreNotCountedAndNothingIsAskedWithoutAFilter)
{
    CurveRig rig(1, {FilterBands::Frequency, FilterBands::Gain});
    // The resonance is modulated but was left out of the record, so the curve has no way to see it
    // and must treat the band as unmodulated.
    FilterBands::modulate(*rig.bands.bands[0].modelResonance, 2);
    rig.draw();
    EXPECT_TRUE(rig.filter.queries.empty()) << "the resonance is not the display's";

    // Without bands a bound filter would be asked for channel 0, so it is the missing filter that
    // keeps both the draw and the refresh quiet here.
    CurveRig unbound(0);
    unbound.curve.setFilterRef(nullptr);
    unbound.draw();
    unbound.curve.refresh(0.01);
    EXPECT_TRUE(unbound.filter.queries.empty());
    EXPECT_TRUE(unbound.context->fills.empty()) << "no bands, no filter: nothing";
}

TEST(FilterCurve, SilenceIsDrawnAtMinus100Decibels)
{
    CurveRig rig(0);
    rig.filter.magnitude = {0.0f};
    rig.draw();
    const auto curve = rig.strokesIn(kBlue);
    ASSERT_EQ(curve.size(), 1u);
    // The floor of -100 dB lies 76 dB below the bottom of the scale, at (1 + 76 / 48) * 300 = 775.
    // The curve is still drawn there, below the 300 pixels of the area, rather than skipped or
    // pinned to the edge.
    EXPECT_NEAR(curve[0].bounds().getCentreY(), (1.0f + 76.0f / 48.0f) * 300.0f, 1e-2f);
    EXPECT_TRUE(rig.strokesIn(kBlue.withAlpha(static_cast<juce::uint8>(0x1a))).empty())
        << "channel curves are not filled";
}

TEST(FilterCurve, ActivityHidesChannelCurvesAndGreysThePointCurve)
{
    // The steps do not coincide: at 0.5 the channel curves are already gone while the point curve
    // keeps full alpha and its fill. At 0 the point curve drops to 0x66, which is 102 or 0.4 of
    // full, and loses the fill.
    struct Case
    {
        float activity;
        int channelCurves;
        juce::uint8 pointAlpha;
        bool filled;
    };
    for (const auto& c : {Case{1.0f, 2, 0xff, true}, Case{0.5f, 0, 0xff, true}, Case{0.0f, 0, 0x66, false}})
    {
        SCOPED_TRACE(c.activity);
        CurveRig rig;
        FilterBands::modulate(*rig.bands.bands[0].modelFrequency, 2);
        rig.curve.setActivity(c.activity);
        rig.draw();
        EXPECT_EQ(rig.channelCurves(), c.channelCurves);
        EXPECT_EQ(rig.strokesIn(kPointCurve.withAlpha(c.pointAlpha)).size(), 1u);
        EXPECT_EQ(rig.strokesIn(kPointCurve.withAlpha(static_cast<juce::uint8>(0x1a))).size(),
                  c.filled ? 1u : 0u);
        for (const auto& point : rig.curve.getPoints())
            EXPECT_EQ(point->getActivity(), c.activity) << "points follow";
    }
}

TEST(FilterCurve, RefreshRecomputesAndRepaintsOnlyWhatChanged)
{
    CurveRig rig;
    // The rig has bound the filter already, so it is detached to get the state before binding.
    rig.curve.setFilterRef(nullptr);
    rig.curve.refresh(0.01);
    EXPECT_TRUE(rig.filter.queries.empty()) << "nothing asked before a filter is bound";

    rig.curve.setFilterRef(&rig.filter);
    FilterBands::modulate(*rig.bands.bands[0].modelFrequency, 2);
    // Painting clears the redraw mark. The first refresh may set it again as the points' values
    // are read for the first time, hence the second snapshot before the curve counts as settled.
    snapshot(rig.curve);
    rig.curve.refresh(0.01); // the points' first values
    snapshot(rig.curve);
    ASSERT_FALSE(rig.curve.isMarkedForRedraw());

    // The snapshots left forced queries behind; clearing them keeps the check below to what the
    // refresh asks.
    rig.filter.queries.clear();
    rig.curve.refresh(0.01);
    EXPECT_FALSE(rig.curve.isMarkedForRedraw()) << "nothing changed";
    ASSERT_EQ(rig.filter.queries.size(), 2u);
    for (const auto& q : rig.filter.queries)
        EXPECT_FALSE(q.force) << "a refresh only asks for changes";

    rig.filter.changed = true;
    rig.curve.refresh(0.01);
    EXPECT_TRUE(rig.curve.isMarkedForRedraw()) << "the filter reported a change";
    snapshot(rig.curve);
    // With the filter quiet again, the next mark can come only from the moved point.
    rig.filter.changed = false;

    FilterBands::set(*rig.bands.bands[0].frequency, 300.0f);
    // Setting the parameter does not mark the curve by itself; the change is picked up by the next
    // refresh, so several changes between refreshes cost one redraw.
    EXPECT_FALSE(rig.curve.isMarkedForRedraw()) << "a point change waits for the refresh";
    rig.curve.refresh(0.01);
    EXPECT_TRUE(rig.curve.isMarkedForRedraw());
}

TEST(FilterCurve, ModulationStartingAfterTheFirstDrawGetsBuffersOfTheFullWidth)
{
    CurveRig rig;
    // This draw happens while nothing is modulated, so no channel curve has needed a buffer yet.
    // The refresh below is the first to use them and must size them itself, or the filter would
    // write past their end.
    rig.draw();
    FilterBands::modulate(*rig.bands.bands[0].modelFrequency, 2);
    // An unforced query to the fake writes nothing unless a change is reported, and then the
    // buffers would not be tested.
    rig.filter.changed = true;
    rig.filter.magnitude = {0.5f, 2.0f};
    rig.curve.refresh(0.01); // the filter writes 600 values into each new buffer
    rig.filter.changed = false;
    rig.draw();
    const auto second = rig.strokesIn(UI::DisplayMath::channelCurveColour(kBlue, 1));
    ASSERT_EQ(second.size(), 1u);
    // A magnitude of 2 is 6.0206 dB, which lifts the curve by 37.6 pixels from the middle at 150.
    // Channel 1 reads the second entry of the list, so the two channels cannot be mixed up
    // unnoticed.
    EXPECT_NEAR(second[0].bounds().getCentreY(), 150.0f - 300.0f * 6.0206f / 48.0f, 0.01f);
}

TEST(FilterCurve, UnusableGainBoundsLeaveTheScaleAndThePointsAlone)
{
    CurveRig rig;
    FilterBands::set(*rig.bands.bands[0].gain, 12.0f);
    const auto* point = rig.curve.getPoints()[0].get();
    const auto before = point->getBounds().getCentre();
    const float inf = std::numeric_limits<float>::infinity();
    // Equal bounds, NaN and infinity are all turned down as a pair: in the last two cases the one
    // good bound is not taken over either.
    for (auto [low, high] : {std::pair{5.0f, 5.0f}, {std::nanf(""), 24.0f}, {-24.0f, inf}})
    {
        rig.curve.setGainRange(low, high);
        EXPECT_EQ(rig.curve.getMinGain(), -24.0f);
        EXPECT_EQ(rig.curve.getMaxGain(), 24.0f);
        EXPECT_EQ(point->getBounds().getCentre(), before);
    }
    // The points move as part of the call, with no refresh: 12 on ±12 lies at (1 - 24 / 24) * 300
    // = 0.
    rig.curve.setGainRange(-12.0f, 12.0f);
    EXPECT_EQ(point->getBounds().getCentre().y, 0) << "+12 at the top of ±12";
}

TEST(FilterCurve, InitBuildsOnePointPerBandHoldingItsBandOnly)
{
    for (int count : {1, 3})
    {
        SCOPED_TRACE(count);
        CurveRig rig(count);
        const auto& points = rig.curve.getPoints();
        ASSERT_EQ(points.size(), static_cast<std::size_t>(count));
        for (int b = 0; b < count; ++b)
        {
            const auto& point = *points[static_cast<std::size_t>(b)];
            EXPECT_EQ(point.getParentComponent(), &rig.curve);
            // A lone point leaves editing to the control around it, while with several bands each
            // point offers an editor for its own parameters.
            EXPECT_EQ(point.getEditorMode(),
                      count < 2 ? UI::UIControl::editorFromEnclosingControl : UI::UIControl::editorAllowed);
            const auto& record = point.getParametersData();
            // One map with three entries shows that a point was given its own band and not the
            // whole record; the entries follow the order of the keys.
            ASSERT_EQ(record.parameterMaps.size(), 1u);
            ASSERT_EQ(record.parameters.size(), 3u);
            for (unsigned long key = 0; key < 3; ++key)
                EXPECT_EQ(record.parameters[key].audioParameter,
                          rig.bands.bands[static_cast<std::size_t>(b)].host(static_cast<Key>(key)));
            EXPECT_EQ(point.getControlColour(), kBlue);
        }
    }
}

TEST(FilterCurve, BindingAFilterTypesThePointsAndSizesThemFromThenOn)
{
    CurveRig rig(2);
    rig.curve.setFilterRef(nullptr);
    // The width differs from the rig's 600 so that a resize really happens. It still gives the
    // points no size, as no filter is bound; the change back to 600 further down does.
    rig.curve.setSize(601, 300);
    for (const auto& point : rig.curve.getPoints())
        EXPECT_EQ(point->getWidth(), 0) << "no size before a filter is bound";

    rig.filter.types = {DSP::HighPass, DSP::LowShelf};
    rig.curve.setFilterRef(&rig.filter);
    rig.curve.setSize(600, 300);
    const auto& points = rig.curve.getPoints();
    EXPECT_EQ(points[0]->getFilterType(), DSP::HighPass);
    EXPECT_EQ(points[1]->getFilterType(), DSP::LowShelf);
    for (const auto& point : points)
    {
        EXPECT_EQ(point->getWidth(), 14) << "twice the thickness";
        EXPECT_EQ(point->getHeight(), 14);
        DSP::BiquadCoefficients expected;
        // The expected values use the bands' initial settings, 1000 Hz with resonance and gain at
        // 0, and a fixed sample rate of 44100. The points work out their coefficients with that
        // rate whatever rate the filter runs at.
        expected.calculateParams(DSP::BiquadData(1000.0f, 0.0f, 0.0f, point->getFilterType(), 44100.0));
        EXPECT_DOUBLE_EQ(point->getCoefficients().b0, expected.b0);
        EXPECT_DOUBLE_EQ(point->getCoefficients().a1, expected.a1);
    }

    // The types change just before the filter is detached. A point that asked once more would turn
    // into a notch; instead it keeps the type from the last binding.
    rig.filter.types = {DSP::Notch, DSP::Notch};
    rig.curve.setFilterRef(nullptr);
    EXPECT_EQ(rig.curve.getFilterRef(), nullptr);
    EXPECT_EQ(points[0]->getFilterType(), DSP::HighPass) << "nothing to ask";
}

TEST(FilterCurve, AWideCurveHasAPointPerColumnBeyondOneChunkOfTheResponseMaths)
{
    // A real filter group is used because the fake fills any length in one go and would not
    // exercise the response maths on 5000 columns. The group is declared before the curve, which
    // holds a plain pointer to it.
    auto group =
        std::make_shared<DSP::FilterGroup>(std::vector<DSP::BiquadFilterType>{DSP::HighPass, DSP::LowPass});
    BlockTestKit kit(group, 2, 48000.0f);
    FilterBands bands(2);
    UnitSizes sizes;
    RecordingSkin skin{&sizes};
    CurveProbe curve;
    curve.setSkin(&skin);
    curve.setControlColour(kBlue);
    curve.setSize(5000, 300);
    // High pass and low pass bands are recorded without a gain, so the points must cope with its
    // absence.
    auto record = bands.record({FilterBands::Frequency, FilterBands::Resonance});
    UI::Container container;
    curve.init(container, record);
    curve.setGainRange(-24.0f, 24.0f);
    curve.setFilterRef(group.get());
    FilterBands::modulate(*bands.bands[0].modelFrequency, 2);

    juce::Image image(juce::Image::ARGB, 5000, 300, true, juce::SoftwareImageType());
    RecordingContext context(image);
    {
        juce::Graphics g(context);
        curve.drawInCache(g, {0.0f, 0.0f, 5000.0f, 300.0f});
    }
    int curves = 0;
    for (const auto& fill : context.fills)
    {
        const auto bounds = fill.bounds();
        ASSERT_TRUE(std::isfinite(bounds.getY()) && std::isfinite(bounds.getHeight()));
        // Full alpha picks out the outlines and leaves the faint fill under the point curve
        // uncounted.
        if (fill.colour.getAlpha() == 255)
        {
            ++curves;
            // Columns run from 0 to 4999, so a curve that stopped after one chunk would end well
            // short of this edge.
            EXPECT_NEAR(bounds.getRight(), 4999.0f, 1.0f) << "every column drawn";
        }
    }
    EXPECT_EQ(curves, 3) << "the point curve and two channel curves";
}
