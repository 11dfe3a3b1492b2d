/*
 * Feeds known signals to a granular pitch shifter in 64-sample blocks and checks delay, pitch,
 * grain weights, clearing, re-preparation and channel independence. The rig copies input into its
 * audio buffer, the shifter overwrites it in place, and the tests read the result from there.
 * Stored audio and grain phase stay in the shifter between blocks and between runs, so a second
 * run on one rig continues the first; tests that need a fresh start build a new rig.
 */
#include "dsp/blocks/GranularPitchShifter.h"

#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
struct ShifterRig
{
    explicit ShifterRig(unsigned long channels = 2)
        : shifter(std::make_shared<GranularPitchShifter>()), kit(shifter, channels), audio(channels)
    {
    }

    // Runs `input` through both channels in blocks of 64, as the feedback chain does; returns channel 0.
    std::vector<float> run(const std::vector<float>& input, float pitch, float grainMs)
    {
        // Only channel 0 is collected. A test that wants another channel reads the audio buffer
        // afterwards, which then holds just the last block.
        std::vector<float> out;
        for (std::size_t at = 0; at < input.size(); at += 64)
        {
            // The last block takes what is left: 100 samples would run as 64 and then 36.
            const unsigned long n = std::min<std::size_t>(64, input.size() - at);
            for (unsigned long c = 0; c < audio.data.size(); ++c)
                audio.set(c, {input.begin() + at, input.begin() + at + n});
            GranularPitchShifterData data;
            data.bus = audio.bus();
            data.pitch.value = pitch;
            data.grainSize.value = grainMs;
            // The channel range is inclusive, {0, 0} for one channel and {0, 1} for two. The rig
            // needs at least one channel, as the unsigned subtraction would wrap at zero.
            kit.runBlock(n, [&] { shifter->processBlock(data, n, {0, audio.data.size() - 1}); });
            out.insert(out.end(), audio.channel(0), audio.channel(0) + n);
        }
        return out;
    }

    // Declared before the kit because members are initialised in declaration order and the kit is
    // built from this pointer.
    std::shared_ptr<GranularPitchShifter> shifter;
    BlockTestKit kit;
    TestAudio audio;
};
} // namespace

TEST(GranularPitchShifter, NoTranspositionIsADelayByHalfAGrainPlusTheHeadsLag)
{
    // Head A sits at delay 0 with weight cos(-pi/2), about -4e-8; head B at half of 100 ms with
    // weight 1. Both heads read 64 samples behind their delay: 2400 + 64 = 2464.
    ShifterRig rig;
    const auto input = sine(100.0, 48000.0, 9600, 0.9);
    const auto out = rig.run(input, 0.0f, 100.0f);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        // Until sample 2464 the main head reads from before the input began, so silence is
        // expected. The tolerance of 1e-5 leaves room for head A's tiny weight.
        const float expected = i >= 2464 ? input[i - 2464] : 0.0f;
        ASSERT_NEAR(out[i], expected, 1e-5) << i;
    }
    EXPECT_EQ(rig.kit.overBorrows(), 0u);
}

TEST(GranularPitchShifter, OctaveUpAndDown)
{
    const struct
    {
        float pitch;
        double target;
    } rows[] = {{12.0f, 2000.0}, {-12.0f, 500.0}};
    for (const auto& r : rows)
    {
        ShifterRig rig;
        const auto input = sine(1000.0, 48000.0, 48000);
        const auto out = rig.run(input, r.pitch, 100.0f);
        // The last 0.1 s holds 50, 100 or 200 full periods of the three tones, so neither
        // measurement picks up the other tone, and the start-up, when the delay line is still
        // filling, is left out.
        const float* tail = out.data() + 48000 - 4800; // whole periods of 500, 1000 and 2000 Hz
        const double shifted = measureTone(tail, 4800, r.target, 48000.0).amplitude;
        const double original = measureTone(tail, 4800, 1000.0, 48000.0).amplitude;
        // More than 20 dB means the shifted tone has over ten times the amplitude left at the
        // original pitch.
        EXPECT_GT(20.0 * std::log10(shifted / original), 20.0) << r.pitch;
    }
}

TEST(GranularPitchShifter, GrainWeightsAreEqualPower)
{
    // On a constant input both heads read 1, so the output is the sum of the two weights: sin(pi a) and
    // sin(pi (a + 1/2)) = |cos(pi a)|, whose squares add up to 1. At +12 semitones and 100 ms, head A's
    // phase falls by 1/4800 per sample.
    ShifterRig rig(1);
    const auto out = rig.run(std::vector<float>(14400, 1.0f), 12.0f, 100.0f);
    // A head reads at most one grain plus the lag back, 4800 + 64 = 4864 samples. From 4900 on,
    // both heads therefore read the constant 1 and not the empty line before it.
    for (std::size_t i = 4900; i < out.size(); ++i)
    {
        // Subtracting the floor wraps the falling phase into 0 to 1: at i = 6000, -1.25 becomes
        // 0.75, both weights are about 0.707 and the expected output is about 1.414.
        double a = -static_cast<double>(i) / 4800.0;
        a -= std::floor(a);
        const double wa = std::sin(std::numbers::pi * a), wb = std::fabs(std::cos(std::numbers::pi * a));
        ASSERT_NEAR(wa * wa + wb * wb, 1.0, 1e-12);
        ASSERT_NEAR(out[i], wa + wb, 1e-4) << i;
    }
}

TEST(GranularPitchShifter, GrainBelowAHundredthOfAMillisecondCountsAsOne)
{
    ShifterRig zero, hundredth;
    const auto input = uniformNoise(640, 5);
    // The phase step grows as the grain shrinks, so a length of 0 would give no finite step. The
    // outputs must match exactly, which shows that 0 is handled as 0.01 ms.
    EXPECT_EQ(zero.run(input, 7.0f, 0.0f), hundredth.run(input, 7.0f, 0.01f));
    EXPECT_FLOAT_EQ(zero.shifter->getChannel(0).grainPhase, hundredth.shifter->getChannel(0).grainPhase);
}

TEST(GranularPitchShifter, ClearingForgetsTheStoredSignal)
{
    ShifterRig rig;
    rig.run(uniformNoise(4800, 3), -5.0f, 80.0f);
    rig.shifter->clear();
    // The silence outlasts an 80 ms grain plus the lag, 3840 + 64 samples, so the heads pass over
    // whatever the clear might have left behind.
    const auto out = rig.run(std::vector<float>(6400, 0.0f), -5.0f, 80.0f);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << "replayed old audio at " << i;

    // One channel only.
    rig.run(uniformNoise(4800, 4), -5.0f, 80.0f);
    // Channel 0 must keep its noise and still sound in the next block. Without that check, a call
    // that cleared both channels would pass too.
    rig.shifter->clear(1);
    rig.run(std::vector<float>(64, 0.0f), -5.0f, 80.0f);
    bool channel0Sounds = false;
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(rig.audio.channel(1)[i], 0.0f);
        channel0Sounds = channel0Sounds || rig.audio.channel(0)[i] != 0.0f;
    }
    EXPECT_TRUE(channel0Sounds);
    EXPECT_THROW(rig.shifter->clearBlock(5), std::out_of_range);
}

TEST(GranularPitchShifter, ReinitialisingKeepsTwoReadHeadsPerChannel)
{
    ShifterRig rig;
    EXPECT_EQ(rig.shifter->getChildren().size(), 4u);
    const auto registered = rig.kit.pool->listeners.size();
    // Preparing again with the same settings must replace the heads, not add to them, so both the
    // child count and the pool's listener count stay put.
    rig.kit.prepare(2, 48000.0f);
    EXPECT_EQ(rig.shifter->getChildren().size(), 4u);
    EXPECT_EQ(rig.kit.pool->listeners.size(), registered) << "replaced heads leave the pool";
    rig.kit.prepare(3, 44100.0f);
    EXPECT_EQ(rig.shifter->getChildren().size(), 6u);
    for (const auto& head : rig.shifter->getChildren())
    {
        EXPECT_EQ(head->getNumChannels(), 1u);
        EXPECT_EQ(head->getSampleRate(), 44100.0f);
        EXPECT_EQ(static_cast<DelayRead&>(*head).interpolationMode.load(), DelayRead::kLinear);
    }
    EXPECT_EQ(rig.shifter->getChannel(2).writes[0]->control.capacity, 220564);
}

TEST(GranularPitchShifter, PitchRatioIsTwoToTheSemitonesOverTwelve)
{
    for (float semitones : {-12.0f, -7.0f, 0.0f, 5.0f, 12.0f})
        EXPECT_NEAR(GranularPitchShifter::pitchRatio(semitones), std::exp2(semitones / 12.0f), 1e-5)
            << semitones;
    // At the extremes the ratio departs from the exact power of two: 2^-130 is about 7.3e-40, yet
    // 0 is expected, and 2^120 is about 1.33e36, while the expected quotient is about 1.25e36.
    EXPECT_EQ(GranularPitchShifter::pitchRatio(-1560.0f), 0.0f);
    EXPECT_EQ(GranularPitchShifter::pitchRatio(1440.0f), 3.2824080e38f / 261.62558f);
}

VELTO_EXTREME_INPUT_CASE({"GranularPitchShifter", [] { return std::make_shared<GranularPitchShifter>(); },
                          [](ProcessBlock& b, BlockBus& bus, unsigned long n)
                          {
                              GranularPitchShifterData data;
                              data.bus = bus;
                              data.pitch.value = 7.0f;
                              data.grainSize.value = 60.0f;
                              static_cast<GranularPitchShifter&>(b).processBlock(data, n, {0, 1});
                          }});

// Each channel of a stereo call plays what it plays alone, block after block, to the bit: settings alike (one
// value, one buffer), apart per channel, and alike again once the channels' grains have drifted apart.
TEST(GranularPitchShifter, EachChannelOfAPairPlaysWhatItPlaysAlone)
{
    const unsigned long n = 64;
    const auto grains = uniformNoise(n, 12, 20.0f, 120.0f);
    const auto otherGrains = uniformNoise(n, 13, 20.0f, 120.0f);
    struct Case
    {
        const char* name;
        TestParameter pitch, grainSize;
        bool alikeLater = false; // from block 20 on, one pitch for both
    };
    // Not const, because the last case has its pitch replaced halfway through.
    Case cases[] = {
        {"one value", TestParameter::constant(7.0f), TestParameter::constant(60.0f)},
        {"one grain buffer", TestParameter::constant(-5.0f), TestParameter::shared(grains)},
        {"grains per channel", TestParameter::constant(-5.0f), TestParameter::perChannel({grains, otherGrains})},
        {"pitch per channel", TestParameter::perChannel({std::vector<float>(n, 3.0f), std::vector<float>(n, -9.0f)}),
         TestParameter::constant(60.0f)},
        {"alike after apart", TestParameter::perChannel({std::vector<float>(n, 3.0f), std::vector<float>(n, -9.0f)}),
         TestParameter::constant(60.0f), true},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShifterRig pair;
        // The rigs live outside the block loop, so each carries its delay line and phase through
        // all 40 blocks, and an early difference can still show up later.
        ShifterRig alone[2] = {ShifterRig(1), ShifterRig(1)};
        for (int block = 0; block < 40; ++block)
        {
            // By now 1280 samples at +3 and -9 semitones have moved the phases from 0 to about
            // 0.92 and 0.18. The swap comes before either side binds its settings, so the pair and
            // the single rigs change pitch in the same block.
            if (c.alikeLater && block == 20) c.pitch = TestParameter::constant(7.0f);
            // The seeds differ per block and per channel, so audio swapped between channels or
            // replayed from another block would not match.
            const auto left = uniformNoise(n, 100 + static_cast<unsigned>(block));
            const auto right = uniformNoise(n, 200 + static_cast<unsigned>(block));
            pair.audio.set(0, left);
            pair.audio.set(1, right);
            GranularPitchShifterData data;
            data.bus = pair.audio.bus();
            c.pitch.bind(data.pitch);
            c.grainSize.bind(data.grainSize);
            pair.kit.runBlock(n, [&] { pair.shifter->processBlock(data, n, {0, 1}); });
            for (unsigned long ch = 0; ch < 2; ++ch)
            {
                ShifterRig& one = alone[ch];
                one.audio.set(0, ch == 0 ? left : right);
                GranularPitchShifterData single;
                single.bus = one.audio.bus();
                // A single-channel rig only has channel 0, so a per-channel setting is cut down to
                // the samples of the channel it stands in for. Constant and shared settings pass
                // through unchanged.
                auto own = [&](const TestParameter& p)
                {
                    return p.kind == TestParameter::Kind::PerChannel ? TestParameter::shared(p.samples[ch]) : p;
                };
                auto pitch = own(c.pitch), grainSize = own(c.grainSize);
                pitch.bind(single.pitch);
                grainSize.bind(single.grainSize);
                one.kit.runBlock(n, [&] { one.shifter->processBlock(single, n, {0, 0}); });
                for (unsigned long i = 0; i < n; ++i)
                    ASSERT_EQ(pair.audio.channel(ch)[i], one.audio.channel(0)[i])
                        << "block " << block << " channel " << ch << " at " << i;
                EXPECT_EQ(pair.shifter->getChannel(ch).grainPhase, one.shifter->getChannel(0).grainPhase);
            }
        }
        // Guards the case itself: had the phases met again, it would only repeat what the cases
        // with equal settings already cover.
        if (c.alikeLater)
            EXPECT_NE(pair.shifter->getChannel(0).grainPhase, pair.shifter->getChannel(1).grainPhase)
                << "the grains stay apart";
    }
}
