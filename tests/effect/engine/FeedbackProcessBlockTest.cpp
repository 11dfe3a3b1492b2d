/*
 * Checks with GoogleTest that the feedback chain plays what a separate calculation predicts. A
 * test builds a rig, sets parameters, an effect order and on/off switches, runs noise or tones
 * through it, and compares the result with the same input shaped by formula or by a library block
 * and then passed through the plain high-pass, low-pass and clip. The chain does its waiting work,
 * decoding the order and clearing switched-off effects, when it is run, so tests run a chunk
 * before they read slots or held audio. Later tests cover clears, the quiet query, allocations and
 * parameter values read once per block.
 */
#include "EffectTestRig.h"

#include "dsp/blocks/BiquadFilter.h"
#include "dsp/blocks/Delay.h"
#include "dsp/blocks/FrequencyShifter.h"
#include "dsp/vector/Vec.h"
#include "effect/engine/FeedbackProcessBlock.h"
#include "effect/engine/VeltoParamEnum.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::Test;

namespace
{
// Sample counts in the tests are worked out from this rate: 960 samples are 20 ms and 4800 are 100
// ms. Changing it means recalculating those counts and the measuring windows.
constexpr float kRate = 48000.0f;
using Chain = FeedbackProcessBlock;

// What the loop gets without any effect or cascade: the 15 Hz high-pass, the 22 kHz low-pass and the clip,
// built from the library's own blocks and run chunk by chunk as the chain runs them.
struct CascadeFreePath
{
    // The rate given here must be the rate of the chain it is compared with, because the filters
    // are set up for it and the comparison is often bit for bit.
    explicit CascadeFreePath(float rate = kRate, unsigned long channels = 2)
        : highPass(std::make_shared<DSP::BiquadFilter>(DSP::HighPass, 1, 64)),
          lowPass(std::make_shared<DSP::BiquadFilter>(DSP::LowPass, 1, 64))
    {
        highPass->init(channels, rate);
        lowPass->init(channels, rate);
    }

    // Works in place and keeps filter state between calls, so a second call on the same object
    // continues the first signal instead of starting from silence.
    void run(TestAudio& audio)
    {
        forEachChunk(audio.data[0].size(), audio.data.size(),
                     [&](unsigned long p, unsigned long n, unsigned long c)
                     {
                         // A fresh data object per chunk and channel points at that channel's
                         // samples from p on; the range {c, c, false} then keeps the filter to
                         // that one channel.
                         DSP::BiquadFilterData data;
                         data.bus = chunkBus(audio.channel(c), p);
                         data.frequency.value = 15.0f;
                         data.resonance.value = -3.0f;
                         data.gain.value = 0.0f;
                         data.frequency.isSet = data.resonance.isSet = data.gain.isSet = true;
                         highPass->processBlock(data, n, {c, c, false});
                         // Only the frequency changes: the low-pass reuses the same bus, resonance
                         // and gain, and so filters the high-pass's output in place.
                         data.frequency.value = 22000.0f;
                         lowPass->processBlock(data, n, {c, c, false});
                         float* x = audio.channel(c) + p;
                         // The clip comes last, so the filters see the full level and no sample
                         // leaves beyond 2 in either direction. Clipping before them would give
                         // other values for loud input.
                         DSP::Vec::clip(x, -2.0f, 2.0f, x, n);
                     });
    }

    std::shared_ptr<DSP::BiquadFilter> highPass;
    std::shared_ptr<DSP::BiquadFilter> lowPass;
};

// Takes the audio by value, so the caller's input stays usable for further comparisons. The
// filters are new on each call and start from silence, as those of a newly built rig do.
TestAudio bandLimited(TestAudio audio)
{
    CascadeFreePath().run(audio);
    return audio;
}

TestAudio noise(unsigned long n, std::uint32_t seed, float level = 0.5f)
{
    // The second channel takes the next seed, so the two channels carry different noise and a
    // mix-up between them would show in a comparison.
    TestAudio audio(2, n);
    audio.set(0, uniformNoise(n, seed, -level, level));
    audio.set(1, uniformNoise(n, seed + 1, -level, level));
    return audio;
}

TestAudio tone(double frequency, unsigned long n, double amplitude = 0.5, float rate = kRate)
{
    TestAudio audio(2, n);
    audio.set(0, sine(frequency, rate, n, amplitude));
    audio.set(1, sine(frequency, rate, n, amplitude, 1.0));
    return audio;
}

// Returns the largest absolute difference over the channels of a, and 0 for equal audio. The loops
// follow a's sizes, so b needs at least as many channels and samples.
double maxDifference(const TestAudio& a, const TestAudio& b)
{
    double worst = 0.0;
    for (std::size_t c = 0; c < a.data.size(); ++c)
        for (std::size_t i = 0; i < a.data[c].size(); ++i)
            worst = std::max(worst, std::fabs(static_cast<double>(a.data[c][i]) - b.data[c][i]));
    return worst;
}

// Adds absolute values so that opposite samples can't cancel: 0.5 and -0.5 give 1, not 0. That is
// what lets a sum of exactly 0 stand for an empty store. It walks the whole storage, not just the
// part a current delay time would read.
float storedEnergy(const DSP::DelayWrite& store)
{
    float sum = 0.0f;
    for (std::size_t i = 0; i < store.control.storage.size; ++i)
        sum += std::fabs(store.visibleSample(static_cast<std::int64_t>(i)));
    return sum;
}

// Everything the effect delay and the pitch shifter hold, over both channels.
float heldAudio(const Chain& chain)
{
    float sum = 0.0f;
    for (const auto& line : chain.delayBlock->getDelay()->getLines())
        for (const auto& store : line->writes)
            sum += storedEnergy(*store);
    const auto& shifter = *chain.pitchShifterBlock->getPitchShifter();
    for (unsigned long c = 0; c < 2; ++c)
        for (const auto& store : shifter.getChannel(c).writes)
            sum += storedEnergy(*store);
    return sum;
}
} // namespace

// Each slot takes six bits, the first slot the lowest ones, and holds the item index plus one, so
// that 0 can mean an empty slot. Items 0 to 12 are valid; a larger index decodes to an empty slot
// without disturbing its neighbours.
TEST(FeedbackProcessBlock, SlotCodesDecodeSixBitsPerSlot)
{
    const int empty = -1;
    const struct
    {
        const char* name;
        // For example 3u << 6 leaves the first slot at 0, hence empty, and puts 3 in the second,
        // which is item 2.
        std::uint32_t code;
        int slots[5];
    } rows[] = {
        {"one effect", slotCode({Chain::kFeedbackDelay}), {7, empty, empty, empty, empty}},
        {"delay and dust", 136, {7, 1, empty, empty, empty}},
        {"five", slotCode({12, 0, 5, 9, 3}), {12, 0, 5, 9, 3}},
        {"more than five are cut", slotCode({1, 2, 3, 4, 5, 6}), {1, 2, 3, 4, 5}},
        {"empty first slot", 3u << 6, {empty, 2, empty, empty, empty}},
        {"item 13 counts as empty", 14u | (1u << 6), {empty, 0, empty, empty, empty}},
        {"so does 63", 63u << 12, {empty, empty, empty, empty, empty}},
        {"code 0 after another", 0, {empty, empty, empty, empty, empty}},
    };

    // One rig serves all the rows, so a decode must also empty slots left from the row before:
    // after the six-item row, the next code has to clear the third to fifth slots.
    ChainRig rig;
    for (std::size_t i = 0; i < Chain::kSlotCount; ++i)
        EXPECT_EQ(rig.chain->getSlot(i), nullptr) << "a fresh chain has empty slots";
    // Item 7 is stored as 8 in the lowest bits and item 1 as 2 shifted up by six, so 8 + 128 =
    // 136.
    EXPECT_EQ(slotCode({Chain::kFeedbackDelay, Chain::kDust}), 136u);

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        rig.chain->orderCode.exchange(row.code);
        TestAudio audio(2, 64);
        // The slots follow the new code only once the chain has run, so this run has to come
        // before they are read.
        EXPECT_EQ(rig.run(audio, 64), 0u);
        for (std::size_t i = 0; i < Chain::kSlotCount; ++i)
        {
            EffectBlock* expected = row.slots[i] == empty ? nullptr : rig.chain->items[row.slots[i]].get();
            EXPECT_EQ(rig.chain->getSlot(i), expected) << "slot " << i;
        }
    }
}

// An effect must be both placed and switched on to be heard. Where it is not, the output is
// compared exactly, so even a rounding difference from a needless pass through an effect fails the
// test.
TEST(FeedbackProcessBlock, OnlyPlacedAndSwitchedOnEffectsChangeTheLoop)
{
    const TestAudio input = noise(4096, 3);
    const TestAudio reference = bandLimited(input);
    // Utility at -12 dB: heard whenever it runs.
    const struct
    {
        const char* name;
        std::uint32_t code;
        bool utilityOn;
        bool heard;
    } rows[] = {
        {"placed, switched off", slotCode({8, 0, 9, 4, 7}), false, false},
        {"switched on, never placed", 0, true, false},
        {"switched on, behind an empty first slot", (Chain::kUtility + 1u) << Chain::bitsPerSlot, true,
         false},
        {"switched on and placed", slotCode({Chain::kUtility}), true, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ChainRig rig;
        rig.set(FeedbackUtilityGain, -12.0f);
        // Distortion and the high-pass get strong settings too, so that either of them running
        // while switched off would change the audio plainly.
        rig.set(DistortionAmount, 1.0f);
        rig.set(HighPassFrequency, 5000.0f);
        rig.chain->orderCode.exchange(row.code);
        rig.chain->utilityBlock->setEnabled(row.utilityOn);
        TestAudio audio = input;
        EXPECT_EQ(rig.runAll(audio), 0u);
        // The expected audio is the input scaled by 10^(-12/20), about 0.251, and then band
        // limited, because the effects run ahead of the loop's filters and clip. The small
        // tolerance leaves room for float rounding in the gain.
        if (row.heard)
            EXPECT_NEAR(maxDifference(audio, bandLimited(
                                                 [&]
                                                 {
                                                     TestAudio quieter = input;
                                                     for (auto& channel : quieter.data)
                                                         for (auto& x : channel)
                                                             x *= static_cast<float>(
                                                                 std::pow(10.0, -12.0 / 20.0));
                                                     return quieter;
                                                 }())),
                        0.0, 1e-6);
        else
            EXPECT_EQ(audio.data, reference.data) << "bit for bit the loop without effects";
    }
}

// Distortion is not linear, so swapping it with a gain changes the result. At a peak of 0.9,
// quieter first gives shape(0.226), about 0.52, while distorted first gives 0.251 * 0.991, about
// 0.25.
TEST(FeedbackProcessBlock, OrderIsAudible)
{
    // Distortion (tanh, amount 1: y = tanh(2.5 x) / tanh(2.5)) and utility at -12 dB, both ways round.
    const double g = std::pow(10.0, -12.0 / 20.0);
    auto shape = [](double x) { return std::tanh(2.5 * x) / std::tanh(2.5); };
    const struct
    {
        const char* name;
        std::vector<unsigned long> order;
        std::function<double(double)> expected;
    } rows[] = {
        {"quieter, then distorted",
         {Chain::kUtility, Chain::kDistortion},
         [&](double x) { return shape(g * x); }},
        {"distorted, then quieter",
         {Chain::kDistortion, Chain::kUtility},
         [&](double x) { return g * shape(x); }},
    };
    const TestAudio input = tone(1000.0, 4096, 0.9);
    // Both outputs are kept so that they can also be compared with each other after the loop.
    std::vector<TestAudio> outputs;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ChainRig rig;
        rig.set(DistortionAmount, 1.0f);
        rig.set(FeedbackUtilityGain, -12.0f);
        rig.chain->distortionBlock->setEnabled(true);
        rig.chain->utilityBlock->setEnabled(true);
        rig.place(row.order);
        TestAudio audio = input;
        EXPECT_EQ(rig.runAll(audio), 0u);

        TestAudio shaped = input;
        for (auto& channel : shaped.data)
            for (auto& x : channel)
                x = static_cast<float>(row.expected(x));
        // The prediction is calculated in double and rounded once, while the chain works through
        // float samples, so this allows a small error instead of asking for equal bits.
        EXPECT_LT(maxDifference(audio, bandLimited(shaped)), 1e-4);
        outputs.push_back(audio);
    }
    // Without this check, settings too mild to tell the two orders apart could still pass both
    // rows. The peaks alone differ by about 0.27.
    EXPECT_GT(maxDifference(outputs[0], outputs[1]), 0.1) << "the two orders sound different";
}

// Covers the three fixed stages after the effects: the high-pass at 15 Hz, the low-pass whose
// corner depends on the sample rate, and the clip at 2.
TEST(FeedbackProcessBlock, LoopIsBandLimitedAndClipped)
{
    {
        SCOPED_TRACE("a 10 Hz tone is cut by the 15 Hz high-pass, 1 kHz passes");
        ChainRig rig;
        TestAudio low = tone(10.0, 48000);
        TestAudio mid = tone(1000.0, 48000);
        EXPECT_EQ(rig.runAll(low, 4096), 0u);
        // A second rig keeps the 10 Hz tone's filter state out of the 1 kHz measurement.
        ChainRig other;
        EXPECT_EQ(other.runAll(mid, 4096), 0u);
        // Measuring from sample 24000 leaves out the filters' start-up. The 24000 samples that
        // follow hold 5 whole cycles at 10 Hz and 500 at 1 kHz, so neither reading is skewed by a
        // partial cycle. The low tone must fall below 0.225, 45 percent of its input amplitude.
        EXPECT_LT(measureTone(low.channel(0) + 24000, 24000, 10.0, kRate).amplitude, 0.5 * 0.45);
        EXPECT_NEAR(measureTone(mid.channel(0) + 24000, 24000, 1000.0, kRate).amplitude, 0.5, 0.005);
    }
    {
        SCOPED_TRACE("the low-pass is held below sr / 2.1");
        const struct
        {
            float rate;
            // The corner is the lower of 22000 Hz and the rate divided by about 2.1. At 44100 that
            // is 21000 Hz; at 48000 the quotient is about 22857, so the fixed 22000 applies.
            float corner;
        } rows[] = {{44100.0f, 44100.0f / 2.0999999f}, {48000.0f, 22000.0f}, {96000.0f, 22000.0f}};
        for (const auto& row : rows)
        {
            ChainRig rig(2, row.rate);
            TestAudio audio = tone(1000.0, 4096, 0.5, row.rate);
            // The corner is read back from the filter's channel data, so the chain has to process
            // audio before the checks below.
            EXPECT_EQ(rig.runAll(audio, 4096), 0u);
            EXPECT_FLOAT_EQ(rig.chain->getBandLimitLowPass()->getChannelData(0).frequency, row.corner)
                << row.rate;
            EXPECT_FLOAT_EQ(rig.chain->getBandLimitHighPass()->getChannelData(1).frequency, 15.0f);
        }
        EXPECT_NEAR(44100.0f / 2.0999999f, 21000.0f, 0.01f);
    }
    {
        SCOPED_TRACE("a loop sample above 2 leaves as exactly 2");
        ChainRig rig;
        // An amplitude of 5 drives the loop far beyond the limit. A sine of that size is above 2
        // for about 37 percent of each cycle, some 1500 of the 4096 samples, which leaves a margin
        // over the 1000 required below.
        TestAudio loud = tone(1000.0, 4096, 5.0);
        EXPECT_EQ(rig.runAll(loud), 0u);
        for (const auto& channel : loud.data)
        {
            EXPECT_EQ(*std::max_element(channel.begin(), channel.end()), 2.0f);
            EXPECT_EQ(*std::min_element(channel.begin(), channel.end()), -2.0f);
            EXPECT_GT(std::count(channel.begin(), channel.end(), 2.0f), 1000);
        }
    }
}

TEST(FeedbackProcessBlock, CascadeSwitchedOffIsTheCascadeFreeLoop)
{
    ChainRig rig;
    // The shift is set to a large value although the switch is off, so a cascade that still ran
    // would be obvious in the exact comparison.
    rig.set(CascadeShifter, 500.0f);
    rig.set(CascadeShifterOnOff, 0.0f);
    const TestAudio input = noise(4096, 11);
    TestAudio audio = input;
    EXPECT_EQ(rig.runAll(audio, 256), 0u);
    EXPECT_EQ(audio.data, bandLimited(input).data);
}

// Checks the shift twice: first as a single pass through the chain, then with the chain inside a
// real delay, where the shifts of successive echoes must add up while the level stays the same.
TEST(FeedbackProcessBlock, CascadeMovesAPartialByItsShiftOnEachPass)
{
    {
        SCOPED_TRACE("one pass of the chain");
        ChainRig rig;
        rig.set(CascadeShifter, 100.0f);
        rig.set(CascadeShifterOnOff, 1.0f);
        TestAudio audio = tone(1000.0, 9600);
        EXPECT_EQ(rig.runAll(audio), 0u);
        for (unsigned long c = 0; c < 2; ++c)
        {
            // The first 100 ms are left out so the shifter can settle. The 4800 samples measured
            // hold 90, 100 and 110 whole cycles of 900, 1000 and 1100 Hz, so the tones don't leak
            // into one another's readings. The 900 Hz check catches a shift that also goes
            // downwards.
            const float* tail = audio.channel(c) + 4800;
            EXPECT_NEAR(measureTone(tail, 4800, 1100.0, kRate).amplitude, 0.5, 0.5 * 0.005);
            EXPECT_LT(measureTone(tail, 4800, 1000.0, kRate).amplitude, 0.5 * 0.01);
            EXPECT_LT(measureTone(tail, 4800, 900.0, kRate).amplitude, 0.5 * 0.01);
        }
    }

    SCOPED_TRACE("inside the delay's loop: each echo one shift higher");
    auto delay = std::make_shared<DSP::Delay>(5000.0f);
    auto chain = std::make_shared<Chain>();
    delay->addProcessBlock(chain);
    auto list = makeEffectParameterList(2, kRate);
    chain->initParameterList(list);
    setParameter(*list, CascadeShifter, 100.0f);
    setParameter(*list, CascadeShifterOnOff, 1.0f);
    BlockTestKit kit(delay, 2, kRate);
    DSP::BlockDataWithInOut chainData;
    // The container is given plain pointers to the data and the chain, and the delay is later
    // given a pointer to the container, so these objects have to outlive the processing loop.
    DSP::ProcessBlockContainer<DSP::BlockDataWithInOut> container(&chainData, chain.get());

    // A 100 ms burst of 1 kHz into a 200 ms loop with feedback 1; the delay hears 65 samples late.
    const unsigned long warmUp = 48000, echo = 9600 + 65, n = warmUp + 3 * echo;
    // The burst starts after a second of silence, which gives the delay time to settle at its
    // settings. An echo follows every 9600 + 65 = 9665 samples, and the buffer has room for three
    // such periods after the warm-up.
    TestAudio in(2, n), out(2, n);
    const auto burst = sine(1000.0, kRate, 4800, 0.5);
    for (unsigned long c = 0; c < 2; ++c)
        std::copy(burst.begin(), burst.end(), in.channel(c) + warmUp);
    for (unsigned long p = 0; p < n; p += 512)
    {
        // The length of 76995 samples is not a multiple of 512, so the last block is only 195
        // samples long.
        const unsigned long block = std::min(512ul, n - p);
        DSP::DelayData data;
        data.input = in.bus(p);
        data.output = out.bus(p);
        data.freeTime.value = 200.0f;
        data.feedback.value = 1.0f;
        data.freeTime.isSet = data.feedback.isSet = true;
        data.feedbackProcess = &container;
        EXPECT_EQ(kit.runBlockCountingAllocations(block,
                                                  [&]
                                                  {
                                                      // The parameter values for the block have to be
                                                      // ready before the delay runs, because the chain
                                                      // reads them from within the delay's own processing.
                                                      processParameterValues(*list, block);
                                                      delay->processBlock(data, block, {0, 1, false});
                                                  }),
                  0u);
    }
    EXPECT_EQ(kit.overBorrows(), 0u);
    for (int pass = 1; pass <= 2; ++pass)
    {
        SCOPED_TRACE(pass);
        // Skips 1200 samples of the 4800-sample echo at either end, so its edges stay out of the
        // reading. Pass 1 is measured from 48000 + 9665 + 1200 = 58865 and must show 1100 Hz; pass
        // 2 must show 1200 Hz and almost nothing at 1100. The 2400 samples hold whole cycles of
        // these frequencies.
        const float* middle = out.channel(0) + warmUp + pass * echo + 1200;
        EXPECT_NEAR(measureTone(middle, 2400, 1000.0 + 100.0 * pass, kRate).amplitude, 0.5, 0.01);
        EXPECT_LT(measureTone(middle, 2400, 1000.0 + 100.0 * (pass - 1), kRate).amplitude, 0.01);
    }
}

// Rebuilds the fade by hand: the dry tone and a separately shifted copy are mixed with a linear
// ramp and then band limited, and the chain must match that closely over the whole buffer.
TEST(FeedbackProcessBlock, CascadeSwitchCrossFadesOverTwentyMilliseconds)
{
    ChainRig rig;
    rig.set(CascadeShifter, 100.0f);
    const unsigned long n = 4096, switchAt = 1024, fade = 960; // 20 ms at 48 kHz
    const TestAudio input = tone(1000.0, n);
    TestAudio audio = input;
    EXPECT_EQ(rig.run(audio, switchAt), 0u);
    // The last argument, false, lets the switch fade to its new value. The change falls between
    // two runs, so the fade begins exactly at switchAt.
    setParameter(*rig.list, CascadeShifterOnOff, 1.0f, false);
    for (unsigned long p = switchAt; p < n; p += 512)
        EXPECT_EQ(rig.run(audio, 512, p), 0u);

    // The shift alone, from a shifter that starts where the cascade's starts: at the switch.
    TestAudio shifted = input;
    // The separate shifter is new and hears the tone only from switchAt on. Feeding it the earlier
    // samples would give it another history, and its output would no longer line up with the
    // cascade's.
    auto shifter = std::make_shared<DSP::FrequencyShifter>();
    BlockTestKit shifterKit(shifter, 2, kRate);
    forEachChunk(n - switchAt, 2,
                 [&](unsigned long p, unsigned long length, unsigned long c)
                 {
                     DSP::FrequencyShifterData data;
                     data.bus = chunkBus(shifted.channel(c) + switchAt, p);
                     data.frequency.value = 100.0f;
                     shifterKit.runBlock(length, [&] { shifter->processBlock(data, length, {c, c, false}); });
                 });
    TestAudio expected = input;
    for (unsigned long c = 0; c < 2; ++c)
        for (unsigned long i = switchAt; i < n; ++i)
        {
            // The ramp is 0 at the switch, 0.5 after 480 samples and stays at 1 from 960 samples
            // on.
            const double m = std::min(1.0, static_cast<double>(i - switchAt) / fade);
            expected.data[c][i] = static_cast<float>(input.data[c][i] * (1.0 - m) + shifted.data[c][i] * m);
        }
    // A fade one sample longer or shorter would be off by about 1e-3.
    EXPECT_LT(maxDifference(audio, bandLimited(expected)), 1e-4);
    EXPECT_GT(maxDifference(bandLimited(input), bandLimited(expected)), 0.1) << "the shift was heard";
}

// Follows a clear from request to completion: setEnabled only marks it as waiting, the held audio
// stays until the chain next runs, and switching the effect back on in between does not withdraw
// the request.
TEST(FeedbackProcessBlock, SwitchingAnEffectOffClearsItOnTheAudioThreadBeforeItRunsAgain)
{
    ChainRig rig;
    // A delay of 10 ms is 480 samples, so 4096 samples of noise fill it several times over, and
    // the feedback keeps earlier echoes in it.
    rig.set(FeedbackDelayFreeTime, 10.0f);
    rig.set(FeedbackDelayFeedback, 0.7f);
    rig.set(FeedbackDelayDryWet, 1.0f);
    rig.set(PitchShifterPitch, 7.0f);
    rig.place({Chain::kFeedbackDelay, Chain::kPitchShifter, Chain::kGate});
    const std::vector<EffectBlock*> withMemory = {
        rig.chain->delayBlock.get(), rig.chain->pitchShifterBlock.get(), rig.chain->gateBlock.get()};
    for (auto* effect : withMemory)
        effect->setEnabled(true);
    rig.set(FeedbackGateThreshold, -60.0f);
    TestAudio audio = noise(4096, 5);
    EXPECT_EQ(rig.runAll(audio), 0u);
    // Makes sure there is something to clear, as the later checks for 0 would otherwise prove
    // nothing.
    EXPECT_GT(heldAudio(*rig.chain), 1.0f);
    // Kept for comparison after the silent chunk. The gate closes in a straight line over 4800
    // samples, so 64 samples lower its gain by 64 / 4800, about 0.013; a clear that reset the gain
    // would miss that value.
    const float gateGain = rig.chain->gateBlock->getGate()->getGain(0);
    EXPECT_GT(gateGain, 0.0f);

    // Off and straight on again: the parameter thread only flips flags, the audio is still held.
    for (auto* effect : withMemory)
    {
        effect->setEnabled(false);
        EXPECT_TRUE(effect->isClearPending());
        effect->setEnabled(true);
    }
    rig.chain->utilityBlock->setEnabled(false);
    EXPECT_FALSE(rig.chain->utilityBlock->isClearPending()) << "an effect that was off has nothing to clear";
    EXPECT_GT(heldAudio(*rig.chain), 1.0f);

    // The chain's next call clears them before they run: silence in, silence held.
    TestAudio silence(2, 64);
    EXPECT_EQ(rig.run(silence, 64), 0u);
    EXPECT_EQ(heldAudio(*rig.chain), 0.0f) << "switched on again, the effects start from silence";
    EXPECT_FALSE(rig.chain->delayBlock->isClearPending());
    // The gate's memory is its gain, which a clear keeps: it goes on closing at the release rate.
    EXPECT_NEAR(rig.chain->gateBlock->getGate()->getGain(0), gateGain - 64.0f / 4800.0f, 1e-5);

    // An effect taken out of the order is cleared all the same.
    TestAudio more = noise(4096, 9);
    // Fills the effects again. They are still placed and on, so this also shows that they work
    // normally after a clear.
    EXPECT_EQ(rig.runAll(more), 0u);
    EXPECT_GT(heldAudio(*rig.chain), 1.0f);
    rig.chain->delayBlock->setEnabled(false);
    rig.chain->pitchShifterBlock->setEnabled(false);
    // With no slot left, the effects are no longer run as part of the order, so the clear must
    // reach them in another way than by their turn in a slot.
    rig.place({});
    EXPECT_EQ(rig.run(silence, 64), 0u);
    EXPECT_EQ(heldAudio(*rig.chain), 0.0f);
}

// A clear is skipped for an effect that has not played since its last one. Whatever the order of plays,
// switches, moves out of the order and clears of the whole tree, an effect switched off holds nothing once the
// chain has run again.
TEST(FeedbackProcessBlock, AnEffectSwitchedOffHoldsNothingWhateverRanSinceItsLastClear)
{
    enum Step
    {
        Play,     // noise through the placed effects
        OffOn,    // off and at once on again (a clear waits)
        Chunk,    // one silent chunk: waiting clears are carried out
        Unplace,  // the effects out of the order
        Replace,  // the effects back in the order
        ClearTree // the whole chain forgets, as a state load has it
    };
    // Each row brings the effects to a different point between playing and clearing. In the second
    // one the effects are toggled again while they hold nothing new, then put back and played; a
    // chain that still believed them empty would skip the last clear and leave that noise behind.
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } rows[] = {
        {"played, cleared, played again", {Play, OffOn, Chunk, Play}},
        {"toggled while out of the order, then played", {Play, OffOn, Chunk, Unplace, OffOn, Chunk, Replace, Play}},
        {"toggled twice before a chunk, then played", {Play, OffOn, OffOn, Chunk, Play}},
        {"the tree cleared, then played", {Play, ClearTree, OffOn, Chunk, Play}},
        {"played after a skipped clear", {Play, OffOn, Chunk, OffOn, Chunk, Play}},
        {"played, out of the order", {Play, Unplace}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ChainRig rig;
        rig.set(FeedbackDelayFreeTime, 10.0f);
        rig.set(FeedbackDelayFeedback, 0.7f);
        rig.set(FeedbackDelayDryWet, 1.0f);
        rig.set(PitchShifterPitch, 7.0f);
        const std::vector<unsigned long> order = {Chain::kFeedbackDelay, Chain::kPitchShifter};
        const std::vector<EffectBlock*> effects = {rig.chain->delayBlock.get(), rig.chain->pitchShifterBlock.get()};
        rig.place(order);
        for (auto* effect : effects)
            effect->setEnabled(true);
        TestAudio silence(2, 64);
        // Raised with each play, so a later play brings new noise instead of repeating the first.
        std::uint32_t seed = 11;
        for (Step step : row.steps)
            switch (step)
            {
            case Play:
            {
                TestAudio audio = noise(4096, seed++);
                EXPECT_EQ(rig.runAll(audio), 0u);
                // Confirms that the play really filled the effects, which needs them placed and
                // switched on at that point in the row.
                EXPECT_GT(heldAudio(*rig.chain), 1.0f);
                break;
            }
            case OffOn:
                for (auto* effect : effects)
                {
                    effect->setEnabled(false);
                    effect->setEnabled(true);
                }
                break;
            case Chunk:
                EXPECT_EQ(rig.run(silence, 64), 0u);
                break;
            case Unplace:
                rig.place({});
                break;
            case Replace:
                rig.place(order);
                break;
            case ClearTree:
                // Clears the chain directly instead of through a switch, so it can happen without
                // a chunk being run.
                rig.chain->clear();
                break;
            }
        // Every row ends alike: both effects off, one more chunk, and nothing may be held, even
        // where the row took them out of the order.
        for (auto* effect : effects)
            effect->setEnabled(false);
        EXPECT_EQ(rig.run(silence, 64), 0u);
        EXPECT_EQ(heldAudio(*rig.chain), 0.0f);
    }
}

// The engine's rest hangs on the slots being quiet: no effect placed and on, no clear waiting, the order decoded.
// Asked block after block, the answer follows every switch, order and clear at once, however often it was asked
// before.
TEST(FeedbackProcessBlock, SlotsAreQuietFollowsEverySwitchOrderAndClear)
{
    ChainRig rig;
    TestAudio silence(2, 64);
    // Runs a silent chunk before asking, so that a new order is decoded and waiting clears are
    // done. Asking without it shows the state while such work is still open.
    auto quietAfterAChunk = [&]
    {
        EXPECT_EQ(rig.run(silence, 64), 0u);
        return rig.chain->slotsAreQuiet();
    };
    EXPECT_TRUE(quietAfterAChunk()) << "fresh: nothing placed, nothing on";
    EXPECT_TRUE(rig.chain->slotsAreQuiet());

    rig.chain->gateBlock->setEnabled(true);
    // Asked without a chunk in between: switching on an effect that has no slot opens no work for
    // the chain.
    EXPECT_TRUE(rig.chain->slotsAreQuiet()) << "on, but in no slot";
    rig.place({Chain::kGate});
    EXPECT_FALSE(rig.chain->slotsAreQuiet()) << "placed, not yet decoded";
    EXPECT_FALSE(quietAfterAChunk()) << "placed and on";
    // Asked again with nothing changed, to see that a repeated question gets the same answer.
    EXPECT_FALSE(rig.chain->slotsAreQuiet());

    rig.chain->gateBlock->setEnabled(false);
    EXPECT_FALSE(rig.chain->slotsAreQuiet()) << "off, its clear waiting";
    EXPECT_TRUE(quietAfterAChunk()) << "cleared";

    // An effect in no slot switched off still waits for its clear.
    rig.chain->utilityBlock->setEnabled(true);
    EXPECT_TRUE(rig.chain->slotsAreQuiet());
    rig.chain->utilityBlock->setEnabled(false);
    EXPECT_FALSE(rig.chain->slotsAreQuiet());
    EXPECT_TRUE(quietAfterAChunk());

    rig.chain->gateBlock->setEnabled(true);
    EXPECT_FALSE(rig.chain->slotsAreQuiet()) << "switched on in its slot";
    // The gate stays on here, so the slots become quiet only because the new order has been
    // decoded.
    rig.place({});
    EXPECT_TRUE(quietAfterAChunk()) << "taken out of the order";
}

TEST(FeedbackProcessBlock, FiveHeavyEffectsAndTheCascadeRunWithoutAllocating)
{
    ChainRig rig;
    rig.set(CascadeShifter, 250.0f);
    rig.set(CascadeShifterOnOff, 1.0f);
    rig.set(PitchShifterPitch, -5.0f);
    rig.set(ShifterFrequency, 30.0f);
    rig.set(PeakFilterGain, 6.0f);
    rig.place({Chain::kFeedbackDelay, Chain::kPitchShifter, Chain::kFrequencyShifter, Chain::kGate,
               Chain::kPeakFilter});
    // Switches on the effects outside the five slots as well; placing still decides which of them
    // run.
    for (const auto& effect : rig.chain->items)
        effect->setEnabled(true);
    // Covers a full chunk of 64, a single sample, a chunk with one sample left over, and the whole
    // buffer at once. The same rig goes through the sizes in turn, so its state carries over from
    // one to the next.
    for (unsigned long block : {64ul, 1ul, 65ul, 4096ul})
    {
        TestAudio audio = noise(4096, static_cast<std::uint32_t>(block));
        EXPECT_EQ(rig.runAll(audio, block), 0u) << block;
        EXPECT_TRUE(audio.allFinite(4096));
    }
    EXPECT_EQ(rig.kit.overBorrows(), 0u);
}

namespace
{
// The test over every block: the chain full, every effect on, the cascade fading in.
std::shared_ptr<DSP::ProcessBlock> fullChain()
{
    // Only the chain is returned; the parameter list is reached again later through the chain
    // itself.
    auto chain = std::make_shared<Chain>();
    auto list = makeEffectParameterList(2, kRate);
    chain->initParameterList(list);
    setParameter(*list, CascadeShifter, 300.0f);
    // With false as the last argument the switch is still moving when processing begins, so the
    // fade is part of what gets tested.
    setParameter(*list, CascadeShifterOnOff, 1.0f, false);
    setParameter(*list, DistortionAmount, 0.7f);
    setParameter(*list, FeedbackDelayFreeTime, 3.0f);
    setParameter(*list, FeedbackDelayFeedback, 0.75f);
    chain->orderCode.exchange(slotCode({Chain::kDistortion, Chain::kFeedbackDelay, Chain::kPitchShifter,
                                        Chain::kRingModulator, Chain::kBandPass}));
    for (const auto& effect : chain->items)
        effect->setEnabled(true);
    return chain;
}

// Expects the block built by fullChain. The cast is to a reference, so another type of block
// throws std::bad_cast instead of going on with a null pointer.
void processChain(DSP::ProcessBlock& block, DSP::BlockBus& bus, unsigned long n)
{
    auto& chain = dynamic_cast<Chain&>(block);
    // Prepares the values for the whole block once; the chunks below then read them at their own
    // offsets.
    processParameterValues(*chain.getParameterList(), n);
    DSP::BlockDataWithInOut data;
    DSP::ProcessBlockContainer<DSP::BlockDataWithInOut> container(&data, &chain);
    forEachLoopChunk(n,
                     [&](unsigned long p, unsigned long length)
                     {
                         // The offset has to be set before each chunk: chunkBus moves the audio on
                         // by p, and the parameter values must move by the same amount. Left at 0,
                         // later chunks would read the first chunk's values.
                         container.setSampleOffset(p);
                         container.process(chunkBus(bus, p), length,
                                           Range<unsigned long>{0, block.getNumChannels() - 1, false});
                     });
}

VELTO_EXTREME_INPUT_CASE({"FeedbackProcessBlock", fullChain, processChain});
} // namespace

// Told the core's values generation, the effects take a block's parameter values at their first chunk and only
// move them to each chunk's offset after. Two chains alike, one told the generation (moving on in every block in
// which values run, as the core's does, and holding over blocks where none runs), the other told nothing, must
// play the same to the bit: with modulation that moves within every chunk and from block to block, through a
// setting changed between blocks, and at rest.
TEST(FeedbackProcessBlock, EffectsToldTheValuesGenerationPlayWhatTheyPlayReadingEveryChunk)
{
    // The order matters: the k-th parameter here takes the k-th entry of the values calculated
    // further down.
    const VeltoParamEnum modulated[] = {DistortionAmount, FeedbackGateThreshold, PitchShifterGrainSize,
                                        LowPassFrequency, FeedbackUtilityGain};
    const auto setUp = [&](ChainRig& rig)
    {
        rig.set(DistortionAmount, 0.4f);
        rig.set(CascadeShifter, 120.0f);
        rig.set(CascadeShifterOnOff, 1.0f);
        rig.place({Chain::kDistortion, Chain::kGate, Chain::kPitchShifter, Chain::kLowPass, Chain::kUtility});
        for (const auto& effect : rig.chain->items)
            effect->setEnabled(true);
    };
    ChainRig told, untold;
    setUp(told);
    setUp(untold);

    const unsigned long block = 512, blocks = 12;
    // The second buffer is a copy of the first, so any difference that appears later comes from
    // the chains and not from their input.
    TestAudio toldAudio = noise(block * blocks, 21), untoldAudio = toldAudio;
    std::uint64_t generation = 1;
    for (unsigned long b = 0; b < blocks; ++b)
    {
        // Blocks 0-5 modulated, block 6 a new setting, blocks 8 on at rest (the generation holds there).
        const bool modulating = b < 6;
        // Modulation ends and the new threshold is set on both rigs before either plays the block,
        // so they meet the change at the same sample.
        if (b == 6)
            for (ChainRig* rig : {&told, &untold})
            {
                for (VeltoParamEnum p : modulated)
                    valueOf(*rig->list, p).endModulation();
                rig->set(FeedbackGateThreshold, -30.0f);
            }
        // Starting from 1, the number reaches 2 in block 0 and 9 in block 7, then stays at 9 for
        // blocks 8 to 11.
        if (b < 8) ++generation;
        for (auto [rig, audio] : {std::pair{&told, &toldAudio}, std::pair{&untold, &untoldAudio}})
        {
            // Started once per rig, in the first block; it then stays on until block 6 ends it.
            if (b == 0 && modulating)
                for (VeltoParamEnum p : modulated)
                    valueOf(*rig->list, p).startModulation(true);
            // The init captures copy the two pointers into ordinary variables, since structured
            // bindings can't be relied on in lambda captures before C++20.
            const auto run = [&, rig = rig, audio = audio]
            {
                processParameterValues(*rig->list, block);
                if (modulating)
                    for (std::size_t k = 0; k < std::size(modulated); ++k)
                    {
                        const DSP::ValueContainer v = valueOf(*rig->list, modulated[k]).getValue(0);
                        // Checked before the buffers are written to. A failed ASSERT here leaves
                        // only the lambda, not the whole test.
                        ASSERT_NE(v.channelBuffers, nullptr);
                        for (unsigned long c = 0; c < 2; ++c)
                            for (unsigned long i = 0; i < block; ++i)
                            {
                                // Within each parameter's range, moving every sample, other on each channel.
                                const float s = std::sin(0.01f * static_cast<float>(i + b * block) + 0.7f * c + k);
                                // With s between -1 and 1 the values span 0.1 to 0.9, -70 to -10,
                                // 50 to 150, 500 to 3500 and -11 to -1. The phase moves by 0.01
                                // per sample, or 0.64 over 64 samples, so an effect that kept a
                                // chunk's first value would play something else.
                                const float values[] = {0.5f + 0.4f * s, -40.0f + 30.0f * s, 100.0f + 50.0f * s,
                                                        2000.0f + 1500.0f * s, -6.0f + 5.0f * s};
                                v.channelBuffers[c][i] = values[k];
                            }
                    }
                // Told after the block's values have been written and before its first chunk,
                // which is when the effects pick them up.
                if (rig == &told) rig->chain->setValuesGeneration(generation);
                const DSP::BlockBus bus = audio->bus(b * block);
                forEachLoopChunk(block,
                                 [&](unsigned long p, unsigned long length)
                                 {
                                     rig->container.setSampleOffset(p);
                                     rig->container.process(chunkBus(bus, p), length, Range<unsigned long>{0, 1, false});
                                 });
            };
            EXPECT_EQ(rig->kit.runBlockCountingAllocations(block, run), 0u) << "block " << b;
        }
        // Compared block by block, so a failure names the first block and channel that differ and
        // stops before later blocks repeat it.
        for (unsigned long c = 0; c < 2; ++c)
            ASSERT_TRUE(std::equal(toldAudio.channel(c) + b * block, toldAudio.channel(c) + (b + 1) * block,
                                   untoldAudio.channel(c) + b * block))
                << "block " << b << ", channel " << c;
    }
    // Compares with the original noise, made again from the same seed, so that two chains which
    // both left the audio untouched could not pass.
    EXPECT_NE(maxDifference(toldAudio, noise(block * blocks, 21)), 0.0);
}
