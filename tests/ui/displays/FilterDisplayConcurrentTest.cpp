/*
 * Runs a group of two filters on a worker thread, with settings that change from sample to sample,
 * while the test's own thread refreshes and draws a curve display pointed at the same group 1000
 * times. Each draw goes into its own RecordingContext, whose fills are checked for finite bounds
 * and counted by channel colour. The threads share the group and the stop flag, while the
 * modulation buffers belong to the worker. The flag is set and the worker joined before the total
 * is judged.
 */
#include "DisplayTestKit.h"
#include "FilterBands.h"
#include "RecordingContext.h"
#include "dsp/blocks/FilterGroup.h"
#include "support/BlockTestKit.h"
#include "ui/displays/DisplayMath.h"
#include "ui/support/RecordingSkin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace Korvel;
using namespace Korvel::Test;

namespace
{
bool isFinite(juce::Rectangle<float> r)
{
    return std::isfinite(r.getX()) && std::isfinite(r.getY()) && std::isfinite(r.getWidth()) &&
           std::isfinite(r.getHeight());
}

// Modulated settings for a high-pass and a low-pass, different on each channel and sweeping block by
// block, as a running modulator gives them.
struct ModulatedSettings
{
    static constexpr unsigned long kBlock = 256;

    // The pointer tables lead into the vectors' storage, so the vectors get their full size first
    // and are written in place from then on. Resizing one would leave its pointers dangling, and a
    // copy of the struct would still point into the original's buffers.
    ModulatedSettings()
    {
        for (auto* v : {&highFrequency, &highResonance, &lowFrequency, &lowResonance})
            v->assign(2, std::vector<float>(kBlock));
        for (int f = 0; f < 2; ++f)
            for (int c = 0; c < 2; ++c)
            {
                auto& frequency = f == 0 ? highFrequency : lowFrequency;
                auto& resonance = f == 0 ? highResonance : lowResonance;
                frequencyPointers[f][c] = frequency[c].data();
                resonancePointers[f][c] = resonance[c].data();
            }
        data.filterData.resize(2);
        for (int f = 0; f < 2; ++f)
        {
            data.filterData[f].frequency.channelBuffers = frequencyPointers[f];
            data.filterData[f].resonance.channelBuffers = resonancePointers[f];
        }
    }

    void advance(unsigned long block)
    {
        for (unsigned long c = 0; c < 2; ++c)
            for (unsigned long i = 0; i < kBlock; ++i)
            {
                // The sample index runs on across blocks, so the sweep has no jump at a block
                // edge: block 0 ends at 0.255 and block 1 starts at 256 * 0.001 = 0.256. Channel 1
                // runs one radian ahead of channel 0.
                const float phase = static_cast<float>(block * kBlock + i) * 0.001f + static_cast<float>(c);
                // The swing is 0.9 of the centre, which keeps frequencies above zero: 10 to 190 Hz
                // here, 400 to 7600 Hz for the low-pass.
                highFrequency[c][i] = 100.0f * (1.0f + 0.9f * std::sin(phase));
                lowFrequency[c][i] = 4000.0f * (1.0f + 0.9f * std::cos(0.7f * phase));
                highResonance[c][i] = 12.0f * std::sin(0.3f * phase);
                lowResonance[c][i] = -6.0f + 12.0f * std::cos(0.2f * phase);
            }
    }

    std::vector<std::vector<float>> highFrequency, highResonance, lowFrequency, lowResonance;
    float* frequencyPointers[2][2];
    float* resonancePointers[2][2];
    DSP::FilterGroupData data;
};
} // namespace

// The display asks the filter group on this (the message) thread while a worker runs it as the audio thread
// would: no lock on either side, and the curves stay finite.
TEST(FilterDisplayConcurrent, AFilterGroupRunningOnAnotherThreadGivesFiniteCurves)
{
    auto group =
        std::make_shared<DSP::FilterGroup>(std::vector<DSP::BiquadFilterType>{DSP::HighPass, DSP::LowPass});
    BlockTestKit kit(group, 2, 48000.0f);

    FilterBands bands(2);
    UnitSizes sizes;
    RecordingSkin skin{&sizes};
    CurveProbe curve;
    curve.setSkin(&skin);
    curve.setControlColour(juce::Colour(0xff977be4));
    curve.setSize(300, 150);
    auto record = bands.record({FilterBands::Frequency, FilterBands::Resonance});
    UI::Container container;
    curve.init(container, record);
    curve.setGainRange(-24.0f, 24.0f);
    curve.setFilterRef(group.get());
    FilterBands::modulate(*bands.bands[0].modelFrequency, 2);

    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            ModulatedSettings settings;
            TestAudio samples(2, ModulatedSettings::kBlock);
            for (unsigned long block = 0; !stop.load(); ++block)
            {
                settings.advance(block);
                settings.data.bus = samples.bus();
                kit.runBlock(ModulatedSettings::kBlock,
                             [&] {
                                 group->processBlock(settings.data, ModulatedSettings::kBlock, {0, 1, false});
                             });
            }
        });

    juce::Image image(juce::Image::ARGB, 300, 150, true, juce::SoftwareImageType());
    const auto firstChannel = UI::DisplayMath::channelCurveColour(curve.getControlColour(), 0);
    const auto secondChannel = UI::DisplayMath::channelCurveColour(curve.getControlColour(), 1);
    int curves = 0;
    for (int i = 0; i < 1000; ++i)
    {
        curve.refresh(0.0105);
        // A new context for each draw starts with no fills, so earlier curves aren't counted
        // again.
        RecordingContext context(image);
        {
            juce::Graphics g(context);
            curve.drawInCache(g, {0.0f, 0.0f, 300.0f, 150.0f});
        }
        for (const auto& fill : context.fills)
        {
            ASSERT_TRUE(isFinite(fill.bounds())) << "draw " << i;
            curves += fill.colour == firstChannel || fill.colour == secondChannel ? 1 : 0;
        }
    }
    // The store has to come before the join: the worker loops until it sees the flag, and join
    // would otherwise wait forever.
    stop.store(true);
    audio.join();
    EXPECT_EQ(curves, 2000) << "two channel curves each time";
}
