/*
 * Checks the gain, pan and dry/wet blocks against expected factors worked out sample by sample.
 * The tests fill buffers with repeatable noise or constants, keep a copy of the input where
 * processing overwrites it, bind a parameter as a constant, a shared buffer or one buffer per
 * channel, and run one short block through the kit. Some tests reuse a block across rows because
 * it keeps values derived from the last parameter, and a stale one shows up only when the
 * parameter moves. The cases at the end hand the same blocks to the extreme input check.
 */
#include "dsp/blocks/DryWet.h"
#include "dsp/blocks/Gain.h"
#include "dsp/blocks/Pan.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
constexpr unsigned long kN = 32;
// lowest() is the most negative finite float; min() would be the smallest positive normal one,
// which as a gain in dB is practically 0 dB.
constexpr float kLowest = std::numeric_limits<float>::lowest();

// Each channel gets its own seed, so swapped or mixed channels show. Callers that need unrelated
// signals keep their seeds further apart than the channel count: 10 and 20 with two channels use
// 10, 11 and 20, 21.
TestAudio noiseAudio(unsigned long channels, std::uint32_t seed)
{
    TestAudio audio(channels, kN);
    for (unsigned long c = 0; c < channels; ++c)
        audio.set(c, uniformNoise(kN, seed + c));
    return audio;
}
} // namespace

TEST(Gain, ConstantSharedAndPerChannelGains)
{
    struct Row
    {
        const char* name;
        TestParameter gain;
        // Expected linear factor for channel c at sample i.
        std::function<float(unsigned long c, unsigned long i)> factor;
        // Expected only for a constant 0 dB. The 0 dB buffer row also multiplies by 1, yet stays
        // false.
        bool leavesUnchanged = false;
    };
    // Runs from -40 to 22 dB in steps of 2 and passes 0 dB at sample 20. It is declared before the
    // rows because their lambdas hold it by reference.
    const auto perSample = ramp(kN, -40.0f, 2.0f);
    std::vector<Row> rows;
    rows.push_back({"lowest is silence", TestParameter::constant(kLowest), [](auto, auto) { return 0.0f; }});
    rows.push_back(
        {"0 dB is identity", TestParameter::constant(0.0f), [](auto, auto) { return 1.0f; }, true});
    rows.push_back({"-20 dB", TestParameter::constant(-20.0f), [](auto, auto) { return 0.1f; }});
    rows.push_back({"0 dB again", TestParameter::constant(0.0f), [](auto, auto) { return 1.0f; }, true});
    rows.push_back({"lowest buffer is silence", TestParameter::shared(std::vector<float>(kN, kLowest)),
                    [](auto, auto) { return 0.0f; }});
    rows.push_back({"0 dB buffer", TestParameter::shared(std::vector<float>(kN, 0.0f)),
                    [](auto, auto) { return 1.0f; }});
    rows.push_back({"per-sample", TestParameter::shared(perSample),
                    [&](auto, unsigned long i) { return std::pow(10.0f, perSample[i] / 20.0f); }});
    // 6.0206 dB is 10^0.30103, a factor of 2, while channel 1 follows the ramp; reading one
    // channel's buffer for both would fail.
    rows.push_back({"per-channel", TestParameter::perChannel({std::vector<float>(kN, 6.0206f), perSample}),
                    [&](unsigned long c, unsigned long i)
                    { return c == 0 ? 2.0f : std::pow(10.0f, perSample[i] / 20.0f); }});
    // One block through all rows: a constant gain's factor, kept from call to call, follows a new gain.
    auto block = std::make_shared<Gain>();
    BlockTestKit kit(block);
    for (auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The untouched input stays as the reference, since the block overwrites the copy whose
        // bus it gets.
        const TestAudio input = noiseAudio(2, 1);
        TestAudio audio = input;
        GainData data;
        data.bus = audio.bus();
        row.gain.bind(data.gain);
        // Asked before processing, with the parameter already bound, because the answer depends on
        // the gain in data.
        EXPECT_EQ(block->leavesUnchanged(data), row.leavesUnchanged);
        EXPECT_EQ(kit.runBlockCountingAllocations(kN, [&] { block->processBlock(data, kN, {0, 1}); }), 0u);
        EXPECT_EQ(kit.overBorrows(), 0u);
        for (unsigned long c = 0; c < 2; ++c)
            for (unsigned long i = 0; i < kN; ++i)
            {
                const float expected = input.data[c][i] * row.factor(c, i);
                // Silence and unity have to be exact, which also covers sample 20 of the ramp,
                // where the factor is exactly 1. Other factors get a relative tolerance, with a
                // small absolute part for expected values near zero.
                if (row.factor(c, i) == 1.0f || row.factor(c, i) == 0.0f)
                    ASSERT_EQ(audio.data[c][i], expected) << c << " " << i; // exact
                else
                    ASSERT_NEAR(audio.data[c][i], expected, 1e-5f * std::abs(expected) + 1e-9f)
                        << c << " " << i;
            }
    }
}

TEST(Pan, LinearBalanceAroundTheCentreChannel)
{
    struct Row
    {
        unsigned long channels;
        TestParameter pan;
        // One gain for each channel, so its length has to match channels. The first channel gets 1
        // - pan and the last 1 + pan, both limited to 0..1, so pan 0.5 gives 0.5 and 1. A middle
        // channel, a single channel and an unset pan keep 1. In the per-channel row each channel
        // uses its own pan: 1 - 0.25 and 1 + (-0.25) both give 0.75.
        std::vector<float> gains;
    };
    std::vector<Row> rows = {
        {1, TestParameter::constant(1.0f), {1}},
        {2, TestParameter::constant(1.0f), {0, 1}},
        {2, TestParameter::constant(-0.5f), {1, 0.5f}},
        {2, TestParameter::constant(0.5f), {0.5f, 1}},
        {2, TestParameter::constant(0.0f), {1, 1}},
        {2, TestParameter::shared(std::vector<float>(kN, -1.0f)), {1, 0}},
        {2,
         TestParameter::perChannel({std::vector<float>(kN, 0.25f), std::vector<float>(kN, -0.25f)}),
         {0.75f, 0.75f}},
        {3, TestParameter::constant(1.0f), {0, 1, 1}},
        {3, TestParameter::constant(-1.0f), {1, 1, 0}},
        {2, TestParameter::unset(), {1, 1}},
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.channels << " channels, pan " << row.pan.value);
        // A new block for each row, as the channel count changes between rows.
        auto block = std::make_shared<Pan>();
        BlockTestKit kit(block, row.channels);
        const TestAudio input = noiseAudio(row.channels, 2);
        TestAudio audio = input;
        PanData data;
        data.bus = audio.bus();
        row.pan.bind(data.pan);
        kit.runBlock(kN, [&] { block->processBlock(data, kN, {0, row.channels - 1}); });
        EXPECT_EQ(kit.overBorrows(), 0u);
        for (unsigned long c = 0; c < row.channels; ++c)
            for (unsigned long i = 0; i < kN; ++i)
                ASSERT_FLOAT_EQ(audio.data[c][i], input.data[c][i] * row.gains[c]) << c << " " << i;
    }
}

TEST(Pan, PerSampleSweep)
{
    auto block = std::make_shared<Pan>();
    BlockTestKit kit(block);
    // With an input of ones the output is the gain itself.
    TestAudio audio(2, kN, 1.0f);
    // Dividing by kN - 1 puts the last of the 32 samples at pan 1, so both ends are covered.
    const auto sweep = ramp(kN, -1.0f, 2.0f / (kN - 1));
    PanData data;
    data.bus = audio.bus();
    auto pan = TestParameter::shared(sweep);
    pan.bind(data.pan);
    kit.runBlock(kN, [&] { block->processBlock(data, kN, {0, 1}); });
    for (unsigned long i = 0; i < kN; ++i)
    {
        // The side panned towards stays at 1 instead of rising: at pan -0.5 the left would be 1.5
        // and is limited to 1, while the right is 0.5.
        EXPECT_FLOAT_EQ(audio.data[0][i], std::clamp(1.0f - sweep[i], 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(audio.data[1][i], std::clamp(1.0f + sweep[i], 0.0f, 1.0f));
    }
}

TEST(DryWet, WeightsForTheFullLevelAndLinearLaws)
{
    // In the full-level law both signals have weight 1 at the centre and only the one being left
    // fades. A mix of 0.25 is half way from the dry end to the centre, so wet is 0.5^1.5; 0.75
    // mirrors this for dry.
    const float w25 = std::pow(0.5f, 1.5f); // 0.35355
    struct Row
    {
        bool fullLevel;
        float mix, wet, dry;
    };
    // The -1 row expects a mix below the range to act as 0. The linear rows use mix for wet and 1
    // - mix for dry.
    const Row rows[] = {
        {true, 0.5f, 1, 1},    {true, 0.0f, 0, 1},  {true, 1.0f, 1, 0},           {true, 0.25f, w25, 1},
        {true, 0.75f, 1, w25}, {true, -1.0f, 0, 1}, {false, 0.25f, 0.25f, 0.75f}, {false, 1.0f, 1, 0},
    };
    enum Form
    {
        Constant,
        Shared,
        PerChannel,
        // Not a form, but the bound of the loop over the forms.
        Count
    };
    for (const auto& row : rows)
        for (int form = 0; form < Form::Count; ++form)
            for (int alias = 0; alias < 3; ++alias) // separate output, output = wet, output = dry
            {
                SCOPED_TRACE(::testing::Message() << "full " << row.fullLevel << " mix " << row.mix
                                                  << " form " << form << " alias " << alias);
                auto block = std::make_shared<DryWet>();
                block->fullLevelAtCentre = row.fullLevel;
                BlockTestKit kit(block);
                // References for the expected values: when the output shares a buffer with wet or
                // dry, that input is gone after the call.
                const TestAudio dryIn = noiseAudio(2, 10), wetIn = noiseAudio(2, 20);
                TestAudio dry = dryIn, wet = wetIn, out(2, kN);
                DryWetData data;
                data.dry = dry.bus();
                data.wet = wet.bus();
                // Sharing a buffer works only if the block reads both inputs of a sample before
                // writing it.
                data.output = alias == 0 ? out.bus() : alias == 1 ? wet.bus() : dry.bus();
                const TestAudio& result = alias == 0 ? out : alias == 1 ? wet : dry;
                // The three forms carry the same mix, so they have to give the same weights.
                auto mix = form == Constant ? TestParameter::constant(row.mix)
                           : form == Shared ? TestParameter::shared(std::vector<float>(kN, row.mix))
                                            : TestParameter::perChannel({std::vector<float>(kN, row.mix),
                                                                         std::vector<float>(kN, row.mix)});
                mix.bind(data.mix);
                EXPECT_EQ(kit.runBlockCountingAllocations(kN,
                                                          [&] {
                                                              block->processBlock(data, kN, {0, 1});
                                                          }),
                          0u);
                EXPECT_EQ(kit.overBorrows(), 0u);
                for (unsigned long c = 0; c < 2; ++c)
                    for (unsigned long i = 0; i < kN; ++i)
                        ASSERT_NEAR(result.data[c][i],
                                    wetIn.data[c][i] * row.wet + dryIn.data[c][i] * row.dry, 2e-6f)
                            << c << " " << i;
            }
}

// One block whose settled mix moves: the weights it keeps follow each new mix, into and out of the centre.
TEST(DryWet, KeptWeightsFollowASettledMixThatMoves)
{
    auto block = std::make_shared<DryWet>();
    BlockTestKit kit(block);
    const TestAudio dryIn = noiseAudio(2, 10), wetIn = noiseAudio(2, 20);
    const float w25 = std::pow(0.5f, 1.5f);
    struct Step
    {
        float mix, wet, dry;
    };
    // Going from 0.5 to 0.25 moves only the wet weight and from 1.0 to 0.75 only the dry one, so
    // each has to be refreshed. The repeated 1.0 covers a mix that did not move.
    const Step steps[] = {{0.5f, 1, 1}, {0.25f, w25, 1}, {0.5f, 1, 1}, {1.0f, 1, 0}, {1.0f, 1, 0}, {0.75f, 1, w25}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.mix);
        TestAudio out(2, kN);
        // Fresh copies keep one step's result from depending on the steps before it.
        TestAudio dry = dryIn, wet = wetIn;
        DryWetData data;
        data.dry = dry.bus();
        data.wet = wet.bus();
        data.output = out.bus();
        auto mix = TestParameter::constant(step.mix);
        mix.bind(data.mix);
        kit.runBlock(kN, [&] { block->processBlock(data, kN, {0, 1}); });
        for (unsigned long c = 0; c < 2; ++c)
            for (unsigned long i = 0; i < kN; ++i)
                ASSERT_NEAR(out.data[c][i], wetIn.data[c][i] * step.wet + dryIn.data[c][i] * step.dry, 2e-6f)
                    << c << " " << i;
    }
}

TEST(DryWet, PerChannelMixIsReadPerChannel)
{
    auto block = std::make_shared<DryWet>();
    BlockTestKit kit(block);
    TestAudio dry(2, kN, 1.0f), wet(2, kN, 2.0f), out(2, kN);
    DryWetData data;
    data.dry = dry.bus();
    data.wet = wet.bus();
    data.output = out.bus();
    // At the ends of the mix just one signal is heard, so channel 0 gives the dry 1 and channel 1
    // the wet 2, without rounding.
    auto mix = TestParameter::perChannel({std::vector<float>(kN, 0.0f), std::vector<float>(kN, 1.0f)});
    mix.bind(data.mix);
    kit.runBlock(kN, [&] { block->processBlock(data, kN, {0, 1}); });
    EXPECT_EQ(out.data[0][5], 1.0f);
    EXPECT_EQ(out.data[1][5], 2.0f);
}

namespace
{
ExtremeInputCase gainCase()
{
    return {"Gain", [] { return std::make_shared<Gain>(); },
            [](ProcessBlock& b, BlockBus& bus, unsigned long n)
            {
                GainData data;
                data.bus = bus;
                TestParameter::constant(-6.0f).bind(data.gain);
                // The last channel comes from the block itself, so the case does not fix a channel
                // count.
                static_cast<Gain&>(b).processBlock(data, n, {0, b.getNumChannels() - 1});
            }};
}
// With two or more channels a pan of 0.3 scales the first by 0.7 and leaves the last at 1, so one
// call covers both a reduced and a full gain.
ExtremeInputCase panCase()
{
    return {"Pan", [] { return std::make_shared<Pan>(); },
            [](ProcessBlock& b, BlockBus& bus, unsigned long n)
            {
                PanData data;
                data.bus = bus;
                TestParameter::constant(0.3f).bind(data.pan);
                static_cast<Pan&>(b).processBlock(data, n, {0, b.getNumChannels() - 1});
            }};
}
ExtremeInputCase dryWetCase()
{
    return {"DryWet", [] { return std::make_shared<DryWet>(); },
            [](ProcessBlock& b, BlockBus& bus, unsigned long n)
            {
                DryWetData data;
                // Dry, wet and output all use the one bus the case receives, so the block mixes a
                // signal with itself in place.
                data.dry = bus;
                data.wet = bus;
                data.output = bus;
                TestParameter::constant(0.25f).bind(data.mix);
                static_cast<DryWet&>(b).processBlock(data, n, {0, b.getNumChannels() - 1});
            }};
}
} // namespace

VELTO_EXTREME_INPUT_CASE({gainCase()});
VELTO_EXTREME_INPUT_CASE({panCase()});
VELTO_EXTREME_INPUT_CASE({dryWetCase()});
