/*
 * Runs the effects of the delay's feedback path one at a time and compares what they play with the
 * untouched input, a closed formula or a reference built from the DSP classes. The usual course of
 * a test is to build an EffectRig around a fresh effect, set parameters with their ramps run out,
 * process a TestAudio in place and then look at the samples, so a copy of the input has to be
 * taken before the run. Each run returns the number of allocations made while processing, and the
 * tests expect 0. The table from everyEffect() feeds the tests that go over all effects, and at
 * static initialisation it also registers them for the extreme-input test, which drives them
 * through processEffect rather than through the rig.
 */
#include "EffectTestRig.h"

#include "dsp/blocks/BiquadFilter.h"
#include "dsp/blocks/Gate.h"
#include "dsp/blocks/Phasor.h"
#include "dsp/modulation/ModulationManager.h"
#include "dsp/vector/Vec.h"
#include "effect/engine/BitcrushBlock.h"
#include "effect/engine/DelayBlock.h"
#include "effect/engine/DistortionBlock.h"
#include "effect/engine/DustBlock.h"
#include "effect/engine/FilterBlock.h"
#include "effect/engine/FrequencyShifterBlock.h"
#include "effect/engine/GateBlock.h"
#include "effect/engine/PitchShifterBlock.h"
#include "effect/engine/RingModulatorBlock.h"
#include "effect/engine/UtilityBlock.h"
#include "effect/engine/VeltoParamEnum.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace Korvel;
using namespace Korvel::Test;

namespace
{
// Equals the default rate of EffectRig, so 1 ms is 48 samples in both. The expected sample
// positions and tone measurements below rely on the two agreeing.
constexpr float kRate = 48000.0f;

using Settings = std::vector<std::pair<unsigned long, float>>;

// One row of an effect table. `make` has to build a new effect on each call, since delays, gates
// and filters carry state from one run to the next.
struct EffectCase
{
    std::string name;
    std::function<std::shared_ptr<EffectBlock>()> make;
    Settings audible; // settings under which the effect changes a noise signal
};

// The last argument is the index of a gain parameter. High-, low- and band-pass pass none; only
// peak() names one.
std::shared_ptr<EffectBlock> highPass()
{
    return std::make_shared<FilterBlock>(DSP::HighPass, HighPassFrequency, HighPassResonance, std::nullopt);
}
std::shared_ptr<EffectBlock> lowPass()
{
    return std::make_shared<FilterBlock>(DSP::LowPass, LowPassFrequency, LowPassResonance, std::nullopt);
}
std::shared_ptr<EffectBlock> bandPass()
{
    return std::make_shared<FilterBlock>(DSP::BandPass, BandPassFrequency, BandPassResonance, std::nullopt);
}
std::shared_ptr<EffectBlock> peak()
{
    return std::make_shared<FilterBlock>(DSP::Peak, PeakFilterFrequency, PeakFilterResonance, PeakFilterGain);
}

// Returns the base pointer, so that make<X> has the same signature for every X and fits
// EffectCase::make beside the filter functions above.
template <typename T> std::shared_ptr<EffectBlock> make()
{
    return std::make_shared<T>();
}

// The table is a local static, built on the first call. That matters because registerEveryEffect()
// calls this during static initialisation, before main runs.
const std::vector<EffectCase>& everyEffect()
{
    // Rows with empty settings are effects that already change noise at their default parameters.
    // The peak filter is flat at gain 0, so it needs 6 dB to be heard.
    static const std::vector<EffectCase> cases = {
        {"Distortion", make<DistortionBlock>, {{DistortionAmount, 1.0f}}},
        {"Dust", make<DustBlock>, {{DustDensity, 1.0f}}},
        {"Gate", make<GateBlock>, {{FeedbackGateThreshold, 0.0f}}},
        {"Bitcrush", make<BitcrushBlock>, {{BitcrushBitDepth, 4.0f}}},
        {"FrequencyShifter", make<FrequencyShifterBlock>, {{ShifterFrequency, 100.0f}}},
        {"PitchShifter", make<PitchShifterBlock>, {{PitchShifterPitch, 12.0f}}},
        {"RingModulator",
         make<RingModulatorBlock>,
         {{RingModulatorFrequency, 300.0f}, {RingModulatorAmount, 1.0f}}},
        {"Delay", make<DelayBlock>, {{FeedbackDelayFreeTime, 1.0f}, {FeedbackDelayDryWet, 1.0f}}},
        {"Utility", make<UtilityBlock>, {{FeedbackUtilityGain, -6.0f}}},
        {"HighPass", highPass, {}},
        {"LowPass", lowPass, {}},
        {"BandPass", bandPass, {}},
        {"PeakFilter", peak, {{PeakFilterGain, 6.0f}}},
    };
    return cases;
}

// Goes through EffectRig::set, which runs each ramp out at once: the first block processed
// afterwards holds the values from its first sample.
void apply(EffectRig& rig, const Settings& settings)
{
    for (const auto& [index, value] : settings)
        rig.set(index, value);
}

// Channel 1 takes the next seed, so the two channels differ and a mix-up between them shows. The
// same n and seed give the same audio again.
TestAudio noise(unsigned long n, std::uint32_t seed)
{
    TestAudio audio(2, n);
    audio.set(0, uniformNoise(n, seed, -0.5f, 0.5f));
    audio.set(1, uniformNoise(n, seed + 1, -0.5f, 0.5f));
    return audio;
}

// A second of silence: a new delay glides to its time from 0 (its heads smooth the time over 50 ms).
void warmUp(EffectRig& rig)
{
    // 48000 samples in blocks of 4096 make 11 full blocks and a last one of 2944.
    TestAudio silence(2, 48000);
    EXPECT_EQ(rig.runAll(silence, 4096), 0u);
}

// Needs an amplitude above 0. 1 gives 0 dB and 0.5 gives about -6.02 dB.
double decibels(double amplitude)
{
    return 20.0 * std::log10(amplitude);
}
} // namespace

// Both halves use the same effect object, so the second also shows that an effect can be switched
// on after it has spent blocks switched off.
TEST(EffectBlocks, SwitchedOffLeaveTheBusBitForBitAndSwitchedOnAreHeard)
{
    for (const auto& c : everyEffect())
    {
        SCOPED_TRACE(c.name);
        EffectRig rig(c.make());
        apply(rig, c.audible);
        // The rig's constructor switches the effect on, so the off state has to be set explicitly.
        rig.effect->setEnabled(false);
        const TestAudio input = noise(4096, 7);
        TestAudio audio = input;
        EXPECT_EQ(rig.runAll(audio), 0u);
        EXPECT_EQ(audio.data, input.data);

        rig.effect->setEnabled(true);
        // The run works in place, so the noise is put back before the second pass.
        audio = input;
        EXPECT_EQ(rig.runAll(audio), 0u);
        EXPECT_NE(audio.data, input.data);
        // A NaN would also count as a change in the comparison above, so finiteness is checked
        // separately.
        EXPECT_TRUE(audio.allFinite(4096));
        EXPECT_EQ(rig.kit.overBorrows(), 0u);
    }
}

// Compares with operator== and no tolerance: at these settings an effect must hand on the input
// samples themselves, not a recomputed value that is merely close.
TEST(EffectBlocks, NeutralSettingsAreBitExact)
{
    // Here the third field holds settings that leave the signal alone, the opposite of what its
    // name says.
    const std::vector<EffectCase> cases = {
        {"bitcrush 16 bit x 1", make<BitcrushBlock>, {{BitcrushBitDepth, 16.0f}, {BitcrushDownsample, 1.0f}}},
        {"dust density 0", make<DustBlock>, {{DustDensity, 0.0f}, {DustGain, -10.0f}}},
        {"ring modulator amount 0",
         make<RingModulatorBlock>,
         {{RingModulatorFrequency, 300.0f}, {RingModulatorAmount, 0.0f}}},
        {"delay dry/wet 0", make<DelayBlock>, {{FeedbackDelayFreeTime, 1.0f}, {FeedbackDelayDryWet, 0.0f}}},
        {"utility centre, 0 dB",
         make<UtilityBlock>,
         {{FeedbackUtilityPan, 0.0f}, {FeedbackUtilityGain, 0.0f}}},
        {"distortion of another type", make<DistortionBlock>, {{DistortionAmount, 1.0f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EffectRig rig(c.make());
        apply(rig, c.audible);
        // The other effects give a null cast and skip this. Type 3 is none of the three shapers,
        // so even at amount 1 the distortion has to pass its input.
        if (auto* distortion = dynamic_cast<DistortionBlock*>(rig.effect.get()))
            distortion->distortionType = 3;
        // Several blocks in a row show that state carried from one block to the next does not leak
        // into the output. 1000 samples are 15 chunks of 64 and one of 40, so a short last chunk
        // is covered too.
        for (std::uint32_t block = 0; block < 4; ++block)
        {
            TestAudio audio = noise(1000, 20 + block);
            const TestAudio input = audio;
            EXPECT_EQ(rig.run(audio, 1000), 0u);
            EXPECT_EQ(audio.data, input.data);
        }
    }
}

// The expected values normalise each curve so that an input of 1 gives 1. For an input of 0.5 tanh
// gives tanh(1.25) / tanh(2.5), about 0.860, exp gives about 0.839 and the power shaper 0.5 to the
// power 0.62, about 0.651.
TEST(EffectBlocks, DistortionTypesOnAHalfImpulse)
{
    // Amount 1: drive 0.2 for tanh and exp, 0.4 for the power shaper.
    const struct
    {
        // 3 and -1 lie on either side of the known types; both have to leave the 0.5 as it is.
        std::int32_t type;
        double expected;
    } rows[] = {
        {DistortionBlock::kTanH, std::tanh(2.5 * 0.5) / std::tanh(2.5)},
        {DistortionBlock::kExp, (1.0 - std::exp(-3.3 * 0.5)) / (1.0 - std::exp(-3.3))},
        {DistortionBlock::kPow, std::pow(0.5, 1.0 - 0.95 * 0.4)},
        {3, 0.5},
        {-1, 0.5},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.type);
        auto distortion = std::make_shared<DistortionBlock>();
        distortion->distortionType = row.type;
        EffectRig rig(distortion);
        rig.set(DistortionAmount, 1.0f);
        TestAudio audio(2, 128);
        // The two impulses differ in place and sign. Sample 70 is the seventh of the second chunk,
        // so channel 1 also tests a chunk that does not start the block.
        audio.set(0, impulse(128, 0, 0.5f));
        audio.set(1, impulse(128, 70, -0.5f));
        EXPECT_EQ(rig.run(audio, 128), 0u);
        EXPECT_NEAR(audio.data[0][0], row.expected, 1e-5);
        EXPECT_NEAR(audio.data[1][70], -row.expected, 1e-5) << "odd shapers";
        // Clears the two samples already checked, so that one comparison with an all-zero buffer
        // covers every other sample of both channels.
        audio.data[0][0] = audio.data[1][70] = 0.0f;
        EXPECT_EQ(audio.data, TestAudio(2, 128).data) << "silence stays silent";
    }
}

// A product of two sines is half the difference tone minus half the sum tone. 1000 Hz times 250 Hz
// therefore leaves 750 Hz and 1250 Hz at amplitude 0.5 each and nothing at 1000 Hz.
TEST(EffectBlocks, RingModulatorAtFullAmountGivesBothSidebandsOnly)
{
    EffectRig rig(std::make_shared<RingModulatorBlock>());
    rig.set(RingModulatorFrequency, 250.0f);
    rig.set(RingModulatorAmount, 1.0f);
    // 4800 samples are 0.1 s, which holds whole periods of all three measured tones (75, 100 and
    // 125), so none of them leaks into the measurement of another.
    const unsigned long n = 4800;
    TestAudio audio(2, n);
    audio.set(0, sine(1000.0, kRate, n));
    audio.set(1, sine(1000.0, kRate, n));
    EXPECT_EQ(rig.runAll(audio), 0u);
    for (unsigned long c = 0; c < 2; ++c)
    {
        EXPECT_NEAR(measureTone(audio.channel(c), n, 750.0, kRate).amplitude, 0.5, 1e-3);
        EXPECT_NEAR(measureTone(audio.channel(c), n, 1250.0, kRate).amplitude, 0.5, 1e-3);
        EXPECT_LT(measureTone(audio.channel(c), n, 1000.0, kRate).amplitude, 1e-3) << "no dry signal left";
    }
}

TEST(EffectBlocks, DelayEchoesAtItsFreeOrSynchronisedTime)
{
    // Feedback 0 and only the wet signal: one echo of the impulse. At 120 bpm a sixteenth is 125 ms. The
    // delay hears the loop one chunk late, and its cubic head one sample later still: 65 samples.
    const struct
    {
        // The synchronised row keeps a free time of 10 ms: had that been used, the echo would come
        // at 545 and not at 6065. In the same way the free rows carry a sync time that must be
        // ignored.
        bool sync;
        float freeTimeMs;
        float syncTime;
        // Milliseconds times 48, plus the 65 samples of latency. The sync time is a fraction of a
        // whole note: 0.0625 of 2 s is 125 ms, or 6000 samples.
        unsigned long echoAt;
    } rows[] = {
        {false, 10.0f, 0.25f, 480 + 65},
        {false, 100.0f, 0.25f, 4800 + 65},
        {true, 10.0f, 0.0625f, 6000 + 65},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.echoAt);
        auto effect = std::make_shared<DelayBlock>();
        effect->getDelay()->sync = row.sync;
        EffectRig rig(effect);
        rig.set(FeedbackDelayFreeTime, row.freeTimeMs);
        rig.set(FeedbackDelaySyncTime, row.syncTime);
        rig.set(FeedbackDelayFeedback, 0.0f);
        rig.set(FeedbackDelayDryWet, 1.0f);
        // Has to come after the settings and before the impulse. An impulse sent in while the time
        // is still gliding would come out at another place.
        warmUp(rig);
        // Long enough for the latest echo, at sample 6065.
        const unsigned long n = 8192;
        TestAudio audio(2, n);
        audio.set(0, impulse(n, 0));
        audio.set(1, impulse(n, 0));
        EXPECT_EQ(rig.runAll(audio), 0u);
        for (unsigned long c = 0; c < 2; ++c)
        {
            // The head's smoothed time may settle a fraction of a sample short of the target: the echo
            // is then shared by two neighbours, which the interpolation keeps summing to 1.
            const auto& y = audio.data[c];
            // `near` is a signed sum, so an echo split over neighbours still adds up to 1.
            // `elsewhere` sums absolute values, so stray samples of opposite sign cannot cancel.
            double near = 0.0, elsewhere = 0.0;
            for (unsigned long i = 0; i < n; ++i)
            {
                // The window reaches 3 samples to either side of the echo. Adding 3 to i instead
                // of subtracting it from echoAt keeps the unsigned arithmetic from wrapping.
                if (i + 3 >= row.echoAt && i <= row.echoAt + 3)
                    near += y[i];
                else
                    elsewhere += std::fabs(y[i]);
            }
            EXPECT_NEAR(near, 1.0, 0.01);
            EXPECT_LT(elsewhere, 1e-3) << "one echo, no dry signal";
            // Within that window the echo must lie on the expected sample and the one before it,
            // which is where a time slightly short of its target puts it.
            EXPECT_GT(std::fabs(y[row.echoAt]) + std::fabs(y[row.echoAt - 1]), 0.99);
        }
    }
}

// If the delay line stopped while the mix is dry, turning the mix up would play a gap or old
// audio. The impulse is sent at dry/wet 0 and its echo is looked for after the switch to 1.
TEST(EffectBlocks, DelayAtDryWetZeroPassesTheSignalWhileItsDelayKeepsRunning)
{
    EffectRig rig(std::make_shared<DelayBlock>());
    rig.set(FeedbackDelayFreeTime, 10.0f);
    rig.set(FeedbackDelayFeedback, 0.0f);
    rig.set(FeedbackDelayDryWet, 0.0f);
    warmUp(rig);
    TestAudio audio(2, 256);
    audio.set(0, impulse(256, 0));
    audio.set(1, impulse(256, 0));
    const TestAudio input = audio;
    EXPECT_EQ(rig.run(audio, 256), 0u);
    EXPECT_EQ(audio.data, input.data);

    rig.set(FeedbackDelayDryWet, 1.0f);
    // Silent input, so whatever is heard in this block comes out of the delay.
    TestAudio later(2, 512);
    EXPECT_EQ(rig.run(later, 512), 0u);
    // The echo is due 480 + 65 = 545 samples after the impulse. The first block took 256 of them,
    // which leaves index 289 here.
    EXPECT_NEAR(later.data[0][545 - 256], 1.0f, 1e-4) << "the impulse went into the delay all the same";
    EXPECT_NEAR(later.data[1][545 - 256], 1.0f, 1e-4);
}

TEST(EffectBlocks, UtilityBalancesThenScales)
{
    const struct
    {
        float pan;
        float gainDb;
    } rows[] = {{0.5f, -6.0f}, {-0.3f, 3.0f}, {1.0f, 0.0f}, {0.0f, -48.0f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.pan);
        EffectRig rig(std::make_shared<UtilityBlock>());
        rig.set(FeedbackUtilityPan, row.pan);
        rig.set(FeedbackUtilityGain, row.gainDb);
        // A constant level makes the expected value the same for every sample, so a ramp left at
        // the start of the block would fail the test.
        TestAudio audio(2, 256, 0.25f);
        EXPECT_EQ(rig.run(audio, 256), 0u);
        const double g = std::pow(10.0, row.gainDb / 20.0);
        const double left = 0.25 * std::clamp(1.0 - row.pan, 0.0, 1.0) * g;
        const double right = 0.25 * std::clamp(1.0 + row.pan, 0.0, 1.0) * g;
        for (unsigned long i = 0; i < 256; ++i)
        {
            EXPECT_NEAR(audio.data[0][i], left, 1e-6);
            EXPECT_NEAR(audio.data[1][i], right, 1e-6);
        }
    }
}

TEST(EffectBlocks, FiltersAtTheirDefaults)
{
    // 1000 Hz with resonance -3 dB (Q 0.708) for high- and low-pass, 0 dB (Q 1) for band-pass and peak.
    const struct
    {
        const char* name;
        // Two filters appear at several frequencies and one row has no parameters at all: without
        // indices to read, a high-pass must still act as one at 1000 Hz and -3 dB.
        std::function<std::shared_ptr<EffectBlock>()> make;
        double frequency;
        double expectedDb;
        double toleranceDb;
    } rows[] = {
        {"high-pass at its corner", highPass, 1000.0, -3.0, 0.05},
        {"high-pass an octave up", highPass, 10000.0, 0.0, 0.1},
        {"high-pass a decade down", highPass, 100.0, -40.0, 0.5},
        {"low-pass at its corner", lowPass, 1000.0, -3.0, 0.05},
        {"low-pass a decade down", lowPass, 100.0, 0.0, 0.1},
        // The bilinear transform's zero at Nyquist takes 2.7 dB more than the analogue slope.
        {"low-pass a decade up", lowPass, 10000.0, -42.7, 0.3},
        {"band-pass at its centre", bandPass, 1000.0, 0.0, 0.05},
        {"band-pass a decade down", bandPass, 100.0, -20.0, 0.5},
        {"peak at gain 0", peak, 1000.0, 0.0, 0.01},
        {"peak at gain 0, low", peak, 100.0, 0.0, 0.01},
        {"without parameters",
         []
         { return std::make_shared<FilterBlock>(DSP::HighPass, std::nullopt, std::nullopt, std::nullopt); },
         1000.0, -3.0, 0.05},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EffectRig rig(row.make());
        // 0.3 s of tone, of which only the last 0.1 s is measured, so the filter's response to the
        // onset has died away. 4800 samples hold whole periods of 100, 1000 and 10000 Hz.
        const unsigned long n = 14400;
        TestAudio audio(2, n);
        audio.set(0, sine(row.frequency, kRate, n));
        audio.set(1, sine(row.frequency, kRate, n));
        EXPECT_EQ(rig.runAll(audio, 4096), 0u);
        for (unsigned long c = 0; c < 2; ++c)
        {
            const Tone t = measureTone(audio.channel(c) + n - 4800, 4800, row.frequency, kRate);
            EXPECT_NEAR(decibels(t.amplitude), row.expectedDb, row.toleranceDb);
        }
    }

    // At gain 0 the peak filter is flat, so the rows above cannot tell whether it reads its gain.
    // At 6 dB the centre frequency must come out 6 dB louder.
    EffectRig boosted(peak());
    boosted.set(PeakFilterGain, 6.0f);
    TestAudio audio(2, 14400);
    audio.set(0, sine(1000.0, kRate, 14400));
    EXPECT_EQ(boosted.runAll(audio, 4096), 0u);
    EXPECT_NEAR(decibels(measureTone(audio.channel(0) + 9600, 4800, 1000.0, kRate).amplitude), 6.0, 0.05)
        << "the peak filter alone reads a gain";
}

// 0.5 is about -6 dB and 0.01 is -40 dB, so the two levels lie clearly on either side of the
// threshold.
TEST(EffectBlocks, GateClosesToExactlyZeroBelowItsThreshold)
{
    // Threshold -10 dB, attack 20 ms (960 samples), release 100 ms (4800 samples).
    EffectRig rig(std::make_shared<GateBlock>());
    // 2048 samples are more than the attack of 960, so the gain has reached 1 by the last sample
    // and the input passes unchanged.
    TestAudio loud(2, 2048, 0.5f);
    EXPECT_EQ(rig.run(loud, 2048), 0u);
    EXPECT_FLOAT_EQ(loud.data[0][2047], 0.5f) << "open";
    EXPECT_FLOAT_EQ(loud.data[1][2047], 0.5f);

    // 0 stands for "not closed yet". That is unambiguous, as a gate that was open cannot be at 0
    // on the first quiet sample.
    unsigned long closedAt = 0;
    for (unsigned long block = 0; block < 4; ++block)
    {
        TestAudio quiet(2, 2048, 0.01f);
        EXPECT_EQ(rig.run(quiet, 2048), 0u);
        // The quiet input is never 0 itself, so the first output sample that is exactly 0 marks
        // the end of the release. The index counts on across blocks.
        for (unsigned long i = 0; i < 2048 && closedAt == 0; ++i)
            if (quiet.data[0][i] == 0.0f) closedAt = block * 2048 + i;
        // The release ends near sample 4800, in block 2 (4096 to 6143), so block 3 must be silent
        // from its first sample.
        if (block == 3)
        {
            EXPECT_EQ(quiet.data, TestAudio(2, 2048).data) << "exactly 0 once closed";
        }
    }
    // The bounds allow for the level detector and rounding around the nominal 4800 samples, but
    // not for a release that jumps shut or never ends.
    EXPECT_GT(closedAt, 4700u);
    EXPECT_LT(closedAt, 4810u);
}

TEST(EffectBlocks, GateJudgesEachChannelByItsOwnLevel)
{
    // Both channels come in one call, but each is gated on its own: a loud channel 0 keeps only itself
    // open, and channel 1, quiet from the start, never opens (its gain would have ramped up with
    // channel 0's).
    EffectRig rig(std::make_shared<GateBlock>());
    TestAudio audio(2, 8192, 0.5f);
    // -40 dB against a threshold of -10 dB, while channel 0 stays at -6 dB.
    std::fill(audio.data[1].begin(), audio.data[1].end(), 0.01f);
    EXPECT_EQ(rig.runAll(audio, 2048), 0u);
    EXPECT_FLOAT_EQ(audio.data[0][8191], 0.5f) << "open";
    // Covers sample 0 as well: the gate starts closed and does not let the first quiet samples
    // through.
    EXPECT_EQ(audio.data[1], std::vector<float>(8192, 0.0f)) << "closed throughout";
}

TEST(EffectBlocks, GatePublishesItsGainWhileAnEditorIsShown)
{
    auto gate = std::make_shared<GateBlock>();
    gate->setHasUI(true); // no list yet: nothing to show it in, and nothing breaks

    EffectRig rig(gate);
    // The owner of the display, as the core's modulation manager is: it reports the start and end at the end
    // of every block.
    DSP::ModulationManager displays(rig.list);
    // The manager is given a plain pointer. `gate` is declared before `displays` and so outlives
    // it.
    displays.addDisplay(gate.get());
    // One block as the audio thread sees it: processing, then the report to the list. The guard
    // extends the allocation count to endBlock(), which runs outside the rig.
    auto play = [&](TestAudio& audio, unsigned long n)
    {
        const std::size_t allocations = rig.run(audio, n);
        AllocationGuard guard;
        displays.endBlock();
        return allocations + guard.count();
    };
    // Asked again now that the rig has given the gate its parameter list. This call has to set the
    // state and the id that the first one could not be relied on for.
    gate->setHasUI(true);
    EXPECT_EQ(gate->value.state.load(), DSP::VisualizableValue::kShown);
    EXPECT_EQ(gate->id, std::optional<unsigned long>(FeedbackGateVisualizer));
    // The editor's thread only flags the display; the list hears the start from the audio thread.
    EXPECT_FALSE(rig.list->visualizedValues.contains(gate.get()));

    TestAudio loud(2, 256, 0.5f);
    EXPECT_EQ(play(loud, 256), 0u);
    EXPECT_TRUE(rig.list->visualizedValues.contains(gate.get()));
    // exchange reads the flag and clears it as a display would, so the next true can only come
    // from a new publication.
    EXPECT_TRUE(gate->value.changed.exchange(false));
    EXPECT_FLOAT_EQ(gate->value.values[0],
                    std::dynamic_pointer_cast<GateBlock>(rig.effect)->getGate()->getGain(0));
    // The published value is the gain at the end of the block. The attack is a straight ramp over
    // 960 samples, so 256 of them give about 0.267.
    EXPECT_FLOAT_EQ(gate->value.values[0], 256.0f / 960.0f);

    // Together with the first block this makes 2304 loud samples, well past the attack, so the
    // gain stands at 1.
    TestAudio open(2, 2048, 0.5f);
    EXPECT_EQ(play(open, 2048), 0u);
    EXPECT_FLOAT_EQ(gate->value.values[0], 1.0f);
    // Cleared by hand, so that the check below sees only what the next block publishes.
    gate->value.changed = false;
    // The run works in place; refilling gives the gate its full level again for this block.
    open.fill(0.5f);
    EXPECT_EQ(play(open, 512), 0u);
    EXPECT_FALSE(gate->value.changed.load()) << "an unchanged gain is not published again";

    // Ending takes two steps: the editor's side sets kEnded, and the next endBlock() takes the
    // gate off the list and sets kNotShown.
    gate->setHasUI(false);
    EXPECT_EQ(gate->value.state.load(), DSP::VisualizableValue::kEnded);
    open.fill(0.5f);
    EXPECT_EQ(play(open, 64), 0u);
    EXPECT_EQ(gate->value.state.load(), DSP::VisualizableValue::kNotShown) << "the end is reported once";
    EXPECT_FALSE(rig.list->visualizedValues.contains(gate.get()));

    // Blocks with nothing asked meanwhile report nothing; an editor shown again is reported again.
    open.fill(0.5f);
    EXPECT_EQ(play(open, 64), 0u);
    EXPECT_FALSE(rig.list->visualizedValues.contains(gate.get()));
    gate->setHasUI(true);
    open.fill(0.5f);
    EXPECT_EQ(play(open, 64), 0u);
    EXPECT_TRUE(rig.list->visualizedValues.contains(gate.get())) << "the second start is reported";
    gate->setHasUI(false);
    open.fill(0.5f);
    EXPECT_EQ(play(open, 64), 0u);
    EXPECT_FALSE(rig.list->visualizedValues.contains(gate.get())) << "the second end is reported";
}

// The chain sets each chunk's offset on an effect. An effect that keeps it to itself (its blocks left unwalked)
// must hold no block that reads it, which in an effect is a phasor (one following the host's song position starts
// from the chunk's place in the block); the others hand it to every block below them.
TEST(EffectBlocks, KeepTheChunksOffsetToThemselvesOnlyWithoutAPhasor)
{
    for (const auto& c : everyEffect())
    {
        SCOPED_TRACE(c.name);
        EffectRig rig(c.make());
        std::vector<const DSP::ProcessBlock*> below;
        // A std::function rather than auto, because the lambda calls itself to reach children of
        // children. The pointers it gathers stay valid while the rig holds the effect.
        const std::function<void(const DSP::ProcessBlock&)> collect = [&](const DSP::ProcessBlock& block)
        {
            for (const auto& child : block.getChildren())
            {
                below.push_back(child.get());
                collect(*child);
            }
        };
        collect(*rig.effect);
        // Without a block below, the inner loop would check nothing and the test would pass for no
        // reason.
        ASSERT_FALSE(below.empty());
        const bool handsOn = rig.effect->handsOffsetToBlocks();
        // Two different offsets, neither of them 0: a block that kept its starting value, or the
        // first offset it was given, is caught.
        for (unsigned long offset : {64ul, 128ul})
        {
            rig.effect->setBlockBufferOffset(offset);
            EXPECT_EQ(rig.effect->getBlockBufferOffset(), offset);
            for (const auto* block : below)
            {
                // An effect that keeps the offset must have no phasor below it; one that hands it
                // on must reach each block at every depth.
                if (!handsOn) EXPECT_EQ(dynamic_cast<const DSP::Phasor*>(block), nullptr);
                if (handsOn) EXPECT_EQ(block->getBlockBufferOffset(), offset);
            }
        }
    }
}

// Two chunks with different levels in each. An effect that read the modulation from the start of
// the buffer for every chunk would play the first chunk's levels twice.
TEST(EffectBlocks, ReadModulatedParametersAtTheChunksOffset)
{
    EffectRig rig(std::make_shared<UtilityBlock>());
    auto& gain = valueOf(*rig.list, FeedbackUtilityGain);
    // Asks for a buffer per channel. It has to come before the values are fetched, since
    // `modulate` writes into those buffers.
    gain.startModulation(true);
    const float half = static_cast<float>(decibels(0.5));
    // Channel 0 drops to half level at the second chunk, channel 1 rises to full level there.
    auto modulate = [&]
    {
        // Fetched inside the callback, which the rig runs after the parameter values of the block
        // are processed and before the first chunk. Written any earlier, the modulation could be
        // overwritten.
        DSP::ValueContainer v = gain.getValue(0);
        ASSERT_NE(v.channelBuffers, nullptr);
        for (unsigned long i = 0; i < 128; ++i)
        {
            // The gain is in decibels, so 0 means full level and `half`, about -6.02, means 0.5.
            // The channels move in opposite directions, which shows up any swap between them.
            v.channelBuffers[0][i] = i < kChunk ? 0.0f : half;
            v.channelBuffers[1][i] = i < kChunk ? half : 0.0f;
        }
    };
    TestAudio audio(2, 128, 1.0f);
    EXPECT_EQ(rig.run(audio, 0, 128, modulate), 0u);
    for (unsigned long i = 0; i < 128; ++i)
    {
        EXPECT_NEAR(audio.data[0][i], i < kChunk ? 1.0f : 0.5f, 1e-5) << i;
        EXPECT_NEAR(audio.data[1][i], i < kChunk ? 0.5f : 1.0f, 1e-5) << i;
    }
}

namespace
{
// The test over every block: each effect switched on with settings that make it work.
void processEffect(DSP::ProcessBlock& block, DSP::BlockBus& bus, unsigned long n)
{
    // The cast to a reference throws std::bad_cast if a case was registered with a block that is
    // not an effect.
    auto& effect = dynamic_cast<EffectBlock&>(block);
    processParameterValues(*effect.getParameterList(), n);
    forEachLoopChunk(n,
                     [&](unsigned long p, unsigned long length)
                     {
                         // Both offsets are set before each chunk, as in EffectRig::run: the first
                         // for reading modulated parameters, the second for the blocks inside the
                         // effect. Here the chunk goes to process(), where the rig calls play().
                         effect.setParameterBufferOffset(p);
                         effect.setBlockBufferOffset(p);
                         effect.process(chunkBus(bus, p), length, {0, block.getNumChannels() - 1, false});
                     });
}

// The closure copies the case, so it does not depend on the lifetime of the argument, and each
// call builds a separate effect with its own parameter list.
std::function<std::shared_ptr<DSP::ProcessBlock>()> workingEffect(const EffectCase& c)
{
    return [c]
    {
        auto effect = c.make();
        auto list = makeEffectParameterList(2, kRate);
        effect->initParameterList(list);
        // The list has to be attached and filled before the effect is used; processEffect later
        // fetches it back from the effect.
        for (const auto& [index, value] : c.audible)
            setParameter(*list, index, value);
        effect->setEnabled(true);
        return std::static_pointer_cast<DSP::ProcessBlock>(effect);
    };
}

// The return value carries no meaning. It only lets the call serve as the initialiser of a
// constant, which runs it before main.
int registerEveryEffect()
{
    for (const auto& c : everyEffect())
        registerExtremeInputCase({c.name + "Block", workingEffect(c), processEffect});
    return 0;
}

const int everyEffectRegistered = registerEveryEffect();
} // namespace

// A filter effect left at constant settings runs its filter's settled pass; it must play what the filter's own
// block path plays on those settings to the bit, through setting changes (a frequency glides to its new value
// over several chunks) and back to rest.
TEST(EffectBlocks, FiltersPlayWhatTheirFilterPlaysThroughSettingChanges)
{
    struct Step
    {
        unsigned long index; // of the parameter moved before the block (0: none)
        float value;
    };
    const struct
    {
        const char* name;
        DSP::BiquadFilterType type;
        std::function<std::shared_ptr<EffectBlock>()> make;
        VeltoParamEnum frequency, resonance;
    } rows[] = {
        {"high-pass", DSP::HighPass, highPass, HighPassFrequency, HighPassResonance},
        {"low-pass", DSP::LowPass, lowPass, LowPassFrequency, LowPassResonance},
        {"band-pass", DSP::BandPass, bandPass, BandPassFrequency, BandPassResonance},
        {"peak", DSP::Peak, peak, PeakFilterFrequency, PeakFilterResonance},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EffectRig rig(row.make());
        rig.effect->setEnabled(true);
        // Built from the same type as the effect under test, then fed directly, without parameters
        // or an effect around it.
        auto filter = std::make_shared<DSP::BiquadFilter>(row.type, 1, 64);
        BlockTestKit plainKit(filter, 2, kRate);
        // Changes alternate with blocks at rest, so the filter moves into its settled pass and out
        // of it again several times. The last step sets 200 Hz a second time, a write that changes
        // nothing and must not disturb the output.
        const Step steps[] = {{0, 0.0f},       {row.frequency, 3000.0f}, {0, 0.0f}, {row.resonance, 6.0f},
                              {0, 0.0f},       {row.frequency, 200.0f},  {0, 0.0f}, {0, 0.0f},
                              {row.frequency, 200.0f}};
        // Eight chunks a block, which leaves room for a glide within a block. The nine steps take
        // 4608 samples in all.
        const unsigned long block = 512;
        TestAudio played = noise(block * std::size(steps), 3);
        TestAudio expected = played;
        DSP::BiquadFilterData settings;
        // The starting values have to match the effect's defaults, as nothing is set in the first
        // block: 1000 Hz, and 0 dB or -3 dB of resonance depending on the type.
        settings.frequency.value = 1000.0f;
        settings.resonance.value = row.type == DSP::BandPass || row.type == DSP::Peak ? 0.0f : -3.0f;
        settings.gain.value = 0.0f;
        settings.frequency.isSet = settings.resonance.isSet = settings.gain.isSet = true;
        for (std::size_t k = 0; k < std::size(steps); ++k)
        {
            if (steps[k].index != 0)
            {
                // The parameter's ramp is run out at once, so the effect's filter gets the new
                // target at the start of the block, just as the plain filter does. Any glide heard
                // is then the filter's own.
                rig.set(steps[k].index, steps[k].value);
                (steps[k].index == static_cast<unsigned long>(row.frequency) ? settings.frequency
                                                                              : settings.resonance)
                    .value = steps[k].value;
            }
            const unsigned long from = k * block;
            EXPECT_EQ(rig.run(played, from, block, [] {}), 0u);
            plainKit.runBlock(block,
                              [&]
                              {
                                  const DSP::BlockBus bus = expected.bus(from);
                                  // The reference has to be cut into the same chunks as the
                                  // effect. With other lengths the filters could update their
                                  // glides at other places and the samples would no longer match.
                                  forEachLoopChunk(block,
                                                   [&](unsigned long p, unsigned long length)
                                                   {
                                                       settings.bus = chunkBus(bus, p);
                                                       filter->processBlock(settings, length, {0, 1, false});
                                                   });
                              });
            // Stops at the first difference. A recursive filter carries it on in its state, so
            // later blocks would differ as well and only hide where it began.
            for (unsigned long c = 0; c < 2; ++c)
                ASSERT_TRUE(std::equal(played.channel(c) + from, played.channel(c) + from + block,
                                       expected.channel(c) + from))
                    << "block " << k << ", channel " << c;
        }
    }
}

// The tanh distortion with its amount modulated plays, per channel, the shaper on the amount's drive (amount
// times 0.2) to the bit, whether each channel has a modulation of its own, the channels' modulations read alike
// from buffers of their own, or one buffer serves both.
TEST(EffectBlocks, TanhDistortionPlaysEachChannelsModulatedDrive)
{
    // How the amount's modulation is stored: two buffers with different content, two with the same
    // content, or a single shared one.
    enum class Layout
    {
        apart,
        alike,
        one
    };
    const struct
    {
        const char* name;
        Layout layout;
    } rows[] = {{"a modulation per channel", Layout::apart},
                {"channels modulated alike", Layout::alike},
                {"one modulation for both", Layout::one}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EffectRig rig(std::make_shared<DistortionBlock>());
        rig.effect->setEnabled(true);
        auto& amount = valueOf(*rig.list, DistortionAmount);
        // false asks for the shared buffer, which `modulate` then finds in v.buffer rather than in
        // v.channelBuffers.
        amount.startModulation(row.layout != Layout::one);
        const unsigned long n = 256;
        std::vector<std::vector<float>> levels(2, std::vector<float>(n));
        for (unsigned long c = 0; c < 2; ++c)
            for (unsigned long i = 0; i < n; ++i)
                levels[c][i] = 0.5f + 0.45f * std::sin(0.05f * static_cast<float>(i) +
                                                       (row.layout == Layout::apart ? 1.3f * static_cast<float>(c) : 0.0f));
        TestAudio played = noise(n, 5);
        TestAudio expected = played;
        const auto modulate = [&]
        {
            const DSP::ValueContainer v = amount.getValue(0);
            // With one shared buffer a single copy is made, and both channels have to play from
            // it.
            for (unsigned long c = 0; c < (row.layout == Layout::one ? 1ul : 2ul); ++c)
            {
                float* samples = row.layout == Layout::one ? v.buffer : v.channelBuffers[c];
                ASSERT_NE(samples, nullptr);
                std::copy(levels[c].begin(), levels[c].end(), samples);
            }
        };
        EXPECT_EQ(rig.run(played, 0, n, modulate), 0u);
        for (unsigned long c = 0; c < 2; ++c)
        {
            std::vector<float> drive(n);
            // The reference uses the same vector functions over the whole block at once, while the
            // effect works in chunks of 64. Exact equality therefore also requires each chunk to
            // read the amount at its own offset.
            DSP::Vec::scale(levels[row.layout == Layout::one ? 0 : c].data(), 0.2f, drive.data(), n);
            DSP::Vec::tanhDrive(expected.channel(c), drive.data(), expected.channel(c), n);
            EXPECT_TRUE(std::equal(played.channel(c), played.channel(c) + n, expected.channel(c))) << "channel " << c;
        }
    }
}
