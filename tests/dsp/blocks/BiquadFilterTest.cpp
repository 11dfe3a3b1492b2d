#include "dsp/blocks/BiquadFilter.h"
#include "dsp/vector/Vec.h"

#include "support/AllocationGuard.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Settings of one run: constants, or (when `modulated`) per-sample buffers holding the same values,
// which switches the filter to 64-sample sub-blocks.
struct Settings
{
    float frequency = 1000.0f;
    float resonance = -3.0f;
    float gain = 0.0f;
    bool modulated = false;
};

struct FilterRig
{
    explicit FilterRig(BiquadFilterType type, float rate = 48000.0f, unsigned long channels = 2)
        : filter(std::make_shared<BiquadFilter>(type)), kit(filter, channels, rate), audio(channels),
          frequencies(kPoolBufferSize), resonances(kPoolBufferSize), gains(kPoolBufferSize)
    {
    }

    void set(const Settings& s)
    {
        data.frequency.value = s.frequency;
        data.resonance.value = s.resonance;
        data.gain.value = s.gain;
        std::fill(frequencies.begin(), frequencies.end(), s.frequency);
        std::fill(resonances.begin(), resonances.end(), s.resonance);
        std::fill(gains.begin(), gains.end(), s.gain);
        data.frequency.buffer = s.modulated ? frequencies.data() : nullptr;
        data.resonance.buffer = s.modulated ? resonances.data() : nullptr;
        data.gain.buffer = s.modulated ? gains.data() : nullptr;
    }

    void run(unsigned long n, unsigned long offset = 0)
    {
        data.bus = audio.bus(offset);
        length = n;
        kit.runBlock(n, body);
    }

    std::shared_ptr<BiquadFilter> filter;
    BlockTestKit kit;
    TestAudio audio;
    BiquadFilterData data;
    std::vector<float> frequencies, resonances, gains;
    unsigned long length = 0;
    // Captures only `this`, so it fits std::function's small buffer and calling it never allocates.
    const std::function<void()> body = [this] {
        filter->processBlock(data, length, {0, audio.data.size() - 1, false});
    };
};

float responseOf(BiquadFilterType type, const Settings& s, double rate, float at)
{
    BiquadCoefficients set;
    set.calculateParams(BiquadData(s.frequency, s.resonance, s.gain, type, rate));
    float m = 1.0f;
    set.magnitudesForFrequencies(&at, &m, 1);
    return m;
}
} // namespace

TEST(BiquadFilter, SteadyStateSineAgreesWithTheReportedResponse)
{
    const float rate = 48000.0f;
    const Settings base{1000.0f, 3.0f, 6.0f, false};
    // Test tones with whole periods in 4800 samples.
    const double tones[] = {250.0, 1000.0, 3000.0, 12000.0};
    for (BiquadFilterType type : {LowPass, HighPass, BandPass, Notch, Peak, LowShelf, HighShelf, AllPass})
        for (bool modulated : {false, true})
            for (double tone : tones)
            {
                SCOPED_TRACE(testing::Message() << "type " << type << (modulated ? " modulated" : " constant")
                                                << " tone " << tone);
                FilterRig rig(type, rate);
                Settings s = base;
                s.modulated = modulated;
                rig.set(s);
                const unsigned long block = 480;
                const auto input = sine(tone, rate, 48000);
                std::vector<float> out;
                for (unsigned long start = 0; start < input.size(); start += block)
                {
                    for (auto& ch : rig.audio.data)
                        std::copy_n(input.begin() + static_cast<long>(start), block, ch.begin());
                    rig.run(block);
                    if (start >= input.size() - 4800)
                        out.insert(out.end(), rig.audio.data[1].begin(), rig.audio.data[1].begin() + block);
                }
                EXPECT_NEAR(measureTone(out.data(), out.size(), tone, rate).amplitude,
                            responseOf(type, s, rate, static_cast<float>(tone)), 1e-4);
            }
}

TEST(BiquadFilter, FrequencyIsClampedToTheUsableBand)
{
    struct Row
    {
        float rate;
        float target;
        float expected;
    };
    const Row rows[] = {
        {44100.0f, 22000.0f, 21000.0f}, {48000.0f, 30000.0f, 22857.14f}, {44100.0f, 5.0f, 10.0f},
        {44100.0f, -100.0f, 10.0f},     {44100.0f, kNaN, 21000.0f},      {44100.0f, 440.0f, 440.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.target << " Hz at " << row.rate);
        FilterRig rig(LowPass, row.rate);
        rig.set({row.target, -3.0f, 0.0f, false});
        rig.run(64);
        EXPECT_NEAR(rig.filter->getChannelData(0).frequency, row.expected, 0.01f);
        EXPECT_NEAR(rig.filter->getChannelData(0).coefficients.current.frequency, row.expected, 0.01f);
        EXPECT_TRUE(rig.audio.allFinite(64));
    }
}

TEST(BiquadFilter, FrequencyMovesByAtMostATenthPerRecomputation)
{
    for (bool modulated : {false, true})
    {
        SCOPED_TRACE(modulated ? "modulated, one recomputation per 64 samples" : "constant, one per call");
        FilterRig rig(LowPass, 44100.0f);
        rig.set({100.0f, -3.0f, 0.0f, modulated});
        rig.run(64);
        ASSERT_EQ(rig.filter->getChannelData(0).frequency, 100.0f); // the first computation jumps
        rig.set({1000.0f, -3.0f, 0.0f, modulated});
        int recomputations = 0;
        while (rig.filter->getChannelData(0).frequency < 1000.0f && recomputations < 100)
        {
            rig.run(64);
            ++recomputations;
        }
        EXPECT_EQ(recomputations, 25); // 1.1^24 < 10 <= 1.1^25
        EXPECT_EQ(rig.filter->getChannelData(1).frequency, 1000.0f);

        // Downwards the same limit applies.
        rig.set({500.0f, -3.0f, 0.0f, modulated});
        rig.run(64);
        EXPECT_FLOAT_EQ(rig.filter->getChannelData(0).frequency, 1000.0f / 1.1f);
    }
}

TEST(BiquadFilter, SubBlocksFollowModulationOnlyWhenFrequencyAndResonanceAreBuffers)
{
    FilterRig rig(LowPass, 48000.0f);
    rig.set({500.0f, -3.0f, 0.0f, true});
    for (unsigned long i = 0; i < kPoolBufferSize; ++i)
        rig.frequencies[i] = 500.0f + 0.1f * static_cast<float>(i);

    // Resonance constant: one set per block, from the first sample.
    rig.data.resonance.buffer = nullptr;
    rig.run(512);
    EXPECT_EQ(rig.filter->getChannelData(0).frequency, 500.0f);

    // Both buffers: the last sub-block of 512 starts at sample 448.
    rig.data.resonance.buffer = rig.resonances.data();
    rig.run(512);
    EXPECT_FLOAT_EQ(rig.filter->getChannelData(0).frequency, rig.frequencies[448]);

    // Per-channel buffers win, and each channel keeps its own settings.
    std::vector<float> low(kPoolBufferSize, 300.0f), high(kPoolBufferSize, 3000.0f);
    float* perChannel[] = {low.data(), high.data()};
    rig.data.frequency.channelBuffers = perChannel;
    FilterRig fresh(LowPass, 48000.0f);
    fresh.data = rig.data;
    fresh.run(64);
    EXPECT_EQ(fresh.filter->getChannelData(0).frequency, 300.0f);
    EXPECT_EQ(fresh.filter->getChannelData(1).frequency, 3000.0f);
}

TEST(BiquadFilter, DisabledIsABitExactPassThroughThatFreezesItsSettings)
{
    FilterRig rig(Peak, 48000.0f);
    rig.set({1000.0f, 0.0f, 12.0f, true});
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (auto& ch : rig.audio.data)
        for (auto& x : ch)
            x = dist(rng);
    rig.run(512);
    const float before = rig.filter->getChannelData(0).frequency;

    rig.filter->setEnabled(false);
    rig.set({4000.0f, 0.0f, 12.0f, true});
    for (auto& ch : rig.audio.data)
        for (auto& x : ch)
            x = dist(rng);
    const auto input = rig.audio.data;
    rig.run(kPoolBufferSize);
    EXPECT_EQ(rig.audio.data, input);
    EXPECT_EQ(rig.filter->getChannelData(0).frequency, before);

    rig.filter->setEnabled(true);
    rig.run(64);
    EXPECT_NE(rig.audio.data[0][0], input[0][0]);
    EXPECT_FLOAT_EQ(rig.filter->getChannelData(0).frequency, before * 1.1f);
}

TEST(BiquadFilter, ANaNSpoilsOnlyTheSubBlockItArrivesIn)
{
    FilterRig rig(LowPass, 48000.0f);
    rig.set({2000.0f, 0.0f, 0.0f, true});
    rig.audio.fill(0.25f);
    rig.audio.data[0][70] = kNaN;
    rig.run(256);
    const auto& out = rig.audio.data[0];
    for (unsigned long i = 0; i < 70; ++i)
        ASSERT_TRUE(std::isfinite(out[i])) << i;
    for (unsigned long i = 128; i < 256; ++i)
        ASSERT_TRUE(std::isfinite(out[i])) << i;
    for (unsigned long i = 0; i < 256; ++i)
        ASSERT_TRUE(std::isfinite(rig.audio.data[1][i])) << "the other channel, " << i;

    // With constant settings the sub-block is the whole call: the next call is clean again.
    rig.set({2000.0f, 0.0f, 0.0f, false});
    rig.audio.fill(0.25f);
    rig.audio.data[0][3] = kNaN;
    rig.run(256);
    rig.audio.fill(0.25f);
    rig.run(256);
    EXPECT_TRUE(rig.audio.allFinite(256));
}

TEST(BiquadFilter, SampleRateChangeRedesignsAndTypeChangeClearsHistory)
{
    FilterRig rig(LowPass, 44100.0f);
    rig.set({1000.0f, -3.0f, 0.0f, false});
    rig.run(64);
    rig.kit.prepare(2, 48000.0f);
    rig.run(64);
    BiquadCoefficients expected;
    expected.calculateParams(BiquadData(1000.0f, -3.0f, 0.0f, LowPass, 48000.0));
    const auto& set = rig.filter->getChannelData(1).coefficients;
    EXPECT_EQ(set.b0, expected.b0);
    EXPECT_EQ(set.a1, expected.a1);
    EXPECT_EQ(set.sampleRate, 48000.0);

    // A new type zeroes the histories: silence in gives silence out at once.
    rig.audio.fill(1.0f);
    rig.run(256);
    rig.filter->setType(HighPass);
    EXPECT_EQ(rig.filter->getType(3), HighPass);
    rig.audio.fill(0.0f);
    rig.run(64);
    for (float x : rig.audio.data[0])
        ASSERT_EQ(x, 0.0f);
    EXPECT_EQ(rig.filter->getChannelData(0).type, HighPass);
}

TEST(BiquadFilter, ClearingOneChannelLeavesTheOtherAndBadChannelsThrow)
{
    FilterRig rig(LowPass, 48000.0f);
    rig.set({200.0f, -3.0f, 0.0f, false});
    rig.audio.fill(1.0f);
    rig.run(64);
    rig.filter->clearBlock(0);
    rig.audio.fill(0.0f);
    rig.run(1);
    EXPECT_EQ(rig.audio.data[0][0], 0.0f);
    EXPECT_NE(rig.audio.data[1][0], 0.0f);

    EXPECT_THROW(rig.filter->clearBlock(2), std::out_of_range);
    rig.data.bus = rig.audio.bus();
    EXPECT_THROW(rig.filter->processBlock(rig.data, 8, {0, 2, false}), std::out_of_range);
}

TEST(BiquadFilter, ModulatedProcessingDoesNotAllocate)
{
    FilterRig rig(Peak, 48000.0f);
    rig.set({100.0f, 0.0f, 6.0f, true});
    for (unsigned long i = 0; i < kPoolBufferSize; ++i)
        rig.frequencies[i] = 100.0f + static_cast<float>(i);
    rig.audio.fill(0.5f);
    AllocationGuard guard;
    for (unsigned long n : {1ul, 63ul, 64ul, 65ul, kPoolBufferSize})
        rig.run(n);
    EXPECT_EQ(guard.count(), 0u);
}

TEST(BiquadFilter, DisplayQueryReportsChangesOnly)
{
    FilterRig rig(HighPass, 48000.0f);
    std::vector<float> frequencies = {50.0f, 500.0f, 5000.0f};
    std::vector<float> magnitudes(3, -1.0f);
    auto query = [&](unsigned long channel, bool force) {
        return rig.filter->magnitudesForFrequencies(frequencies.data(), magnitudes.data(), 3, channel, force);
    };

    EXPECT_FALSE(query(0, false)) << "nothing computed yet";
    EXPECT_EQ(magnitudes[0], -1.0f);

    rig.set({500.0f, -3.0f, 0.0f, false});
    rig.run(64);
    EXPECT_TRUE(query(0, false));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(magnitudes[i], responseOf(HighPass, {500.0f, -3.0f, 0.0f}, 48000.0, frequencies[i]));
    EXPECT_FALSE(query(0, false));
    EXPECT_TRUE(query(1, false)) << "channels are reported separately";
    EXPECT_TRUE(query(0, true));

    rig.run(64); // same settings: no recomputation, nothing to report
    EXPECT_FALSE(query(0, false));

    rig.filter->setEnabled(false);
    EXPECT_TRUE(query(0, true));
    EXPECT_EQ(magnitudes, std::vector<float>(3, 1.0f));
}

// A display may ask for channels the filter has not got (before prepare, or after a stereo-to-mono
// change while a band is modulated): the answer is false and the array stays as it was.
TEST(BiquadFilter, DisplayQueryBeyondTheChannelCountAnswersFalse)
{
    std::vector<float> frequencies = {50.0f, 500.0f, 5000.0f};
    std::vector<float> magnitudes(3, -1.0f);
    auto query = [&](FilterUIValueProcessor& filter, unsigned long channel, bool force) {
        return filter.magnitudesForFrequencies(frequencies.data(), magnitudes.data(), 3, channel, force);
    };

    BiquadFilter unprepared(LowPass);
    EXPECT_EQ(unprepared.getChannelCount(), 0u);
    EXPECT_FALSE(query(unprepared, 0, true));

    FilterRig rig(LowPass, 48000.0f, 2);
    EXPECT_EQ(rig.filter->getChannelCount(), 2u);
    rig.set({500.0f, -3.0f, 0.0f, true});
    rig.run(64);
    EXPECT_TRUE(query(*rig.filter, 1, false));
    EXPECT_FALSE(query(*rig.filter, 2, true));

    rig.kit.prepare(1, 48000.0f);
    EXPECT_EQ(rig.filter->getChannelCount(), 1u);
    std::fill(magnitudes.begin(), magnitudes.end(), -1.0f);
    EXPECT_FALSE(query(*rig.filter, 1, true));
    EXPECT_EQ(magnitudes, std::vector<float>(3, -1.0f));
    EXPECT_TRUE(query(*rig.filter, 0, true));

    rig.filter->setInGroup(true); // a member answers false too, instead of multiplying in
    std::fill(magnitudes.begin(), magnitudes.end(), -1.0f);
    EXPECT_FALSE(query(*rig.filter, 1, true));
    EXPECT_EQ(magnitudes, std::vector<float>(3, -1.0f));

    // The change record still refuses a stray channel: only the guarded query is forgiving.
    EXPECT_THROW(rig.filter->testChannelChanged(1), std::out_of_range);
}

namespace
{
// Each registered filter keeps its own settings buffers alive inside the lambda.
ExtremeInputCase biquadCase(const char* name, BiquadFilterType type, bool modulated)
{
    auto frequencies = std::make_shared<std::vector<float>>(kPoolBufferSize);
    for (unsigned long i = 0; i < kPoolBufferSize; ++i)
        (*frequencies)[i] = 20.0f * std::pow(1000.0f, static_cast<float>(i) / kPoolBufferSize);
    auto resonances = std::make_shared<std::vector<float>>(kPoolBufferSize, 12.0f);
    return {name, [type] { return std::make_shared<BiquadFilter>(type); },
            [=](ProcessBlock& block, BlockBus& bus, unsigned long n)
            {
                BiquadFilterData data;
                data.bus = bus;
                data.frequency.value = 1000.0f;
                data.resonance.value = 12.0f;
                data.gain.value = 12.0f;
                if (modulated)
                {
                    data.frequency.buffer = frequencies->data();
                    data.resonance.buffer = resonances->data();
                }
                auto& filter = static_cast<BiquadFilter&>(block);
                filter.processBlock(data, n, filter.getDefaultChannelRange(data));
            }};
}
} // namespace

VELTO_EXTREME_INPUT_CASE({biquadCase("BiquadFilter low-pass, swept", LowPass, true)});
VELTO_EXTREME_INPUT_CASE({biquadCase("BiquadFilter peak, constant", Peak, false)});
VELTO_EXTREME_INPUT_CASE({biquadCase("BiquadFilter high shelf, swept", HighShelf, true)});

namespace
{
// The feedback loop's band limit, settled, as one pass and as the two filters' own calls, over the same
// input from the same histories.
struct PairRig
{
    explicit PairRig(unsigned long channels)
        : highPass(std::make_shared<BiquadFilter>(HighPass, 1, 64)),
          lowPass(std::make_shared<BiquadFilter>(LowPass, 1, 64))
    {
        highPass->init(channels, 48000.0f);
        lowPass->init(channels, 48000.0f);
        for (auto* band : {&low, &high})
        {
            band->resonance.value = -3.0f;
            band->gain.value = 0.0f;
            band->frequency.isSet = band->resonance.isSet = band->gain.isSet = true;
        }
        low.frequency.value = 15.0f;
        high.frequency.value = 22000.0f;
    }

    // One chunk over `bus` and `channels`: as the pair when `pair` (remembering in `memo` where given),
    // else filter by filter, channel by channel.
    bool run(const BlockBus& bus, unsigned long n, Range<unsigned long> channels, bool pair,
             BiquadFilter::SettledPair* memo = nullptr)
    {
        low.bus = high.bus = bus;
        // As the feedback chain runs a memo whose settings never change: the remembered pair first.
        if (pair && memo != nullptr && rememberedFirst && channels.size() == 2 &&
            BiquadFilter::processRememberedPair(*highPass, *lowPass, bus.channelData(channels.first),
                                                bus.channelData(channels.last), n, channels, *memo))
            return true;
        if (pair && memo != nullptr)
            return BiquadFilter::processSettledPair(*highPass, low, *lowPass, high, n, channels, *memo);
        if (pair) return BiquadFilter::processSettledPair(*highPass, low, *lowPass, high, n, channels);
        for (unsigned long c : channels)
        {
            highPass->processBlock(low, n, {c, c, false});
            lowPass->processBlock(high, n, {c, c, false});
        }
        return true;
    }

    std::shared_ptr<BiquadFilter> highPass, lowPass;
    BiquadFilterData low, high;
    bool rememberedFirst = false;
};
} // namespace

TEST(BiquadFilter, SettledPairPlaysWhatTheTwoFiltersPlayToTheBit)
{
    // Channels go through the pair two at a time, one in each lane: an odd one and two channels on one
    // buffer (run one after the other, as two calls run them) must come out as the filters' own calls
    // leave them.
    const struct
    {
        const char* name;
        unsigned long channels;
        bool sharedBuffer;
        unsigned long chunk;
    } rows[] = {
        {"stereo", 2, false, 64},
        {"stereo, odd chunks", 2, false, 37},
        {"three channels", 3, false, 64},
        {"two channels on one buffer", 2, true, 64},
    };
    for (const auto& row : rows)
        for (const bool remembered : {false, true})
        {
            SCOPED_TRACE(std::string(row.name) + (remembered ? ", remembered" : ""));
            BiquadFilter::SettledPair memo;
            BiquadFilter::SettledPair* const memoOrNone = remembered ? &memo : nullptr;
            PairRig pair(row.channels), filters(row.channels);
            std::mt19937 rng(17);
            std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
            std::vector<std::vector<float>> input(row.channels, std::vector<float>(16 * row.chunk));
            for (auto& channel : input)
                for (auto& x : channel)
                    x = dist(rng);
            // A large value drives the histories where clearBadStateValue judges them.
            input[0][3] = 1e30f;
            auto paired = input, alone = input;
            std::vector<float*> pairedPointers(row.channels), alonePointers(row.channels);
            for (unsigned long c = 0; c < row.channels; ++c)
            {
                const unsigned long source = row.sharedBuffer ? 0 : c;
                pairedPointers[c] = paired[source].data();
                alonePointers[c] = alone[source].data();
            }
            const Range<unsigned long> all{0, row.channels - 1, false};
            BlockBus pairedBus, aloneBus;
            pairedBus.channelBuffers = pairedPointers.data();
            aloneBus.channelBuffers = alonePointers.data();

            // The first chunk designs the coefficients; from then on the pair is settled.
            ASSERT_FALSE(pair.run(pairedBus, row.chunk, all, true, memoOrNone));
            pair.run(pairedBus, row.chunk, all, false);
            filters.run(aloneBus, row.chunk, all, false);
            for (unsigned long p = row.chunk; p < input[0].size(); p += row.chunk)
            {
                pairedBus.offset = aloneBus.offset = p;
                ASSERT_TRUE(pair.run(pairedBus, row.chunk, all, true, memoOrNone));
                filters.run(aloneBus, row.chunk, all, false);
            }
            EXPECT_EQ(paired, alone);
            EXPECT_NE(paired, input);
        }
}

TEST(BiquadFilter, RememberedPairFollowsWhatChangesTheFilters)
{
    // A remembered pair skips the settled check and the packing while nothing changed; whatever changes
    // the filters between chunks must reach it: new settings, a type, a cleared channel, a filter run on
    // its own or by another memo, a filter switched off and on, another sample rate, other channels or
    // buffers. Chunk by chunk it must play what the
    // two filters' own calls play, falling back to them (returns false) while they are not settled. A memo
    // whose caller never changes the settings follows all the rest as well.
    struct Change
    {
        const char* name;
        std::function<void(PairRig&)> apply;
        bool settings = false; // changes the settings handed to the pair
    };
    const Change changes[] = {
        {"nothing", [](PairRig&) {}},
        {"another low corner", [](PairRig& r) { r.low.frequency.value = 30.0f; }, true},
        {"another resonance", [](PairRig& r) { r.high.resonance.value = 0.0f; }, true},
        {"another gain", [](PairRig& r) { r.low.gain.value = 6.0f; }, true},
        {"another type", [](PairRig& r) { r.lowPass->setType(HighShelf); }},
        {"a channel cleared", [](PairRig& r) { r.highPass->clear(1); }},
        // The memo holds the histories between chunks: a filter run on its own, or another memo over
        // the same filters, must start from where the pair left them, and leave them for the memo.
        {"the high-pass run alone on other audio",
         [](PairRig& r)
         {
             std::vector<float> a(64, 0.3f), b(64, -0.2f);
             float* p[2] = {a.data(), b.data()};
             r.low.bus.channelBuffers = p;
             r.highPass->processBlock(r.low, 64, {0, 1, false});
         }},
        {"another memo over the pair",
         [](PairRig& r)
         {
             std::vector<float> a(64, 0.3f), b(64, -0.2f);
             float* p[2] = {a.data(), b.data()};
             BlockBus bus;
             bus.channelBuffers = p;
             BiquadFilter::SettledPair other;
             r.run(bus, 64, {0, 1, false}, true, &other);
         }},
        {"the low-pass off", [](PairRig& r) { r.lowPass->setEnabled(false); }},
        {"another rate",
         [](PairRig& r)
         {
             r.highPass->init(2, 44100.0f);
             r.lowPass->init(2, 44100.0f);
         }},
    };
    for (const auto& change : changes)
        for (const bool clipped : {false, true})
            for (const bool fixed : {false, true})
            {
                if (fixed && change.settings) continue;
                SCOPED_TRACE(std::string(change.name) + (clipped ? ", clipped" : "") +
                             (fixed ? ", settings never changed" : ""));
                PairRig pair(2), filters(2);
                BiquadFilter::SettledPair memo;
                if (fixed)
                {
                    memo.settingsNeverChange();
                    pair.rememberedFirst = true;
                }
                // Clipped well inside the signal's range: the pair clips in its pass, the filters' calls after.
                constexpr float kLow = -0.2f, kHigh = 0.25f;
                if (clipped) memo.clipOutputTo(kLow, kHigh);
                std::mt19937 rng(5);
                std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
                constexpr unsigned long kChunk = 64, kChunks = 12;
                std::vector<std::vector<float>> paired(3, std::vector<float>(kChunk * kChunks));
                for (auto& channel : paired)
                    for (auto& x : channel)
                        x = dist(rng);
                auto alone = paired;
                // Chunks 0 .. 5 on channels 0 and 1, then the change; from chunk 9 channel 1 plays from a third
                // buffer.
                for (unsigned long k = 0; k < kChunks; ++k)
                {
                    if (k == 6)
                    {
                        change.apply(pair);
                        change.apply(filters);
                    }
                    if (k == 8 && !pair.lowPass->isEnabled())
                    {
                        pair.lowPass->setEnabled(true);
                        filters.lowPass->setEnabled(true);
                    }
                    const unsigned long second = k < 9 ? 1 : 2;
                    float* pairedPointers[2] = {paired[0].data() + k * kChunk,
                                                paired[second].data() + k * kChunk};
                    float* alonePointers[2] = {alone[0].data() + k * kChunk, alone[second].data() + k * kChunk};
                    BlockBus pairedBus, aloneBus;
                    pairedBus.channelBuffers = pairedPointers;
                    aloneBus.channelBuffers = alonePointers;
                    const Range<unsigned long> all{0, 1, false};
                    if (!pair.run(pairedBus, kChunk, all, true, &memo))
                    {
                        pair.run(pairedBus, kChunk, all, false);
                        if (clipped)
                            for (float* x : pairedPointers)
                                Vec::clip(x, kLow, kHigh, x, kChunk);
                    }
                    filters.run(aloneBus, kChunk, all, false);
                    if (clipped)
                        for (float* x : alonePointers)
                            Vec::clip(x, kLow, kHigh, x, kChunk);
                    EXPECT_TRUE(paired == alone) << "chunk " << k;
                    if (paired != alone) break; // the chunks after a difference only repeat it
                }
            }
}

TEST(BiquadFilter, ChannelsInLanesPlayWhatEachChannelPlaysAlone)
{
    // A call over all channels runs them two at a time, one in each lane; each channel must come out as
    // the filter's call over that channel alone leaves it, whatever the stages, per-channel frequencies
    // (other coefficients in each lane, gliding and redesigned every sub-block), an odd channel or two
    // channels on one buffer (run one after the other).
    const struct
    {
        const char* name;
        unsigned long channels;
        int stages;
        bool perChannel;
        bool sharedBuffer;
        unsigned long block;
    } rows[] = {
        {"stereo, one stage", 2, 1, false, false, 512},
        {"stereo, per-channel frequency", 2, 1, true, false, 200},
        {"three channels, three stages, per-channel", 3, 3, true, false, 64},
        {"stereo, nine stages", 2, 9, false, false, 100},
        {"two channels on one buffer", 2, 2, true, true, 64},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto together = std::make_shared<BiquadFilter>(Peak, row.stages, 64);
        auto alone = std::make_shared<BiquadFilter>(Peak, row.stages, 64);
        together->init(row.channels, 48000.0f);
        alone->init(row.channels, 48000.0f);
        const unsigned long length = 8 * row.block;
        std::mt19937 rng(23);
        std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
        std::vector<std::vector<float>> input(row.channels, std::vector<float>(length));
        for (auto& channel : input)
            for (auto& x : channel)
                x = dist(rng);
        // A large value drives the histories where clearBadStateValue judges them.
        input[0][70] = 1e30f;
        // Channel c sweeps from its own frequency, so each lane designs its own coefficients.
        std::vector<std::vector<float>> frequencies(row.channels, std::vector<float>(length));
        std::vector<float*> frequencyPointers(row.channels);
        for (unsigned long c = 0; c < row.channels; ++c)
        {
            for (unsigned long k = 0; k < length; ++k)
                frequencies[c][k] = 300.0f * static_cast<float>(c + 1) + 2.0f * static_cast<float>(k);
            frequencyPointers[c] = frequencies[c].data();
        }
        std::vector<float> resonances(length, 6.0f);
        auto playedTogether = input, playedAlone = input;
        std::vector<float*> togetherPointers(row.channels), alonePointers(row.channels);
        for (unsigned long c = 0; c < row.channels; ++c)
        {
            const unsigned long source = row.sharedBuffer ? 0 : c;
            togetherPointers[c] = playedTogether[source].data();
            alonePointers[c] = playedAlone[source].data();
        }
        BiquadFilterData togetherData, aloneData;
        for (auto* data : {&togetherData, &aloneData})
        {
            data->frequency.value = 2000.0f;
            data->resonance.value = 6.0f;
            data->gain.value = 9.0f;
            data->frequency.isSet = data->resonance.isSet = data->gain.isSet = true;
            if (row.perChannel)
            {
                data->frequency.channelBuffers = frequencyPointers.data();
                data->resonance.buffer = resonances.data();
            }
        }
        togetherData.bus.channelBuffers = togetherPointers.data();
        aloneData.bus.channelBuffers = alonePointers.data();
        for (unsigned long p = 0; p < length; p += row.block)
        {
            for (auto* data : {&togetherData, &aloneData})
            {
                data->bus.offset = p;
                if (row.perChannel)
                {
                    for (unsigned long c = 0; c < row.channels; ++c)
                        frequencyPointers[c] = frequencies[c].data() + p;
                    data->resonance.buffer = resonances.data() + p;
                }
            }
            together->processBlock(togetherData, row.block, {0, row.channels - 1, false});
            for (unsigned long c = 0; c < row.channels; ++c)
                alone->processBlock(aloneData, row.block, {c, c, false});
        }
        EXPECT_EQ(playedTogether, playedAlone);
        EXPECT_NE(playedTogether, input);
    }
}

TEST(BiquadFilter, RememberedStereoPassFollowsWhatChangesTheFilter)
{
    // The remembered stereo pass (an LFO's smoothing every block) skips the settled check, the design
    // comparisons and the packing while nothing changed; whatever changes the filter between blocks must reach
    // it. Block by block it must play what processBlock plays to the bit, falling back to it (returns false)
    // while the filter is not settled or the call is not two channels on two buffers within one sub-block.
    struct Change
    {
        const char* name;
        std::function<void(BiquadFilter&, BiquadFilterData&)> apply;
    };
    const Change changes[] = {
        {"nothing", [](BiquadFilter&, BiquadFilterData&) {}},
        {"another frequency", [](BiquadFilter&, BiquadFilterData& d) { d.frequency.value = 2000.0f; }},
        {"another resonance", [](BiquadFilter&, BiquadFilterData& d) { d.resonance.value = 0.0f; }},
        {"another gain", [](BiquadFilter&, BiquadFilterData& d) { d.gain.value = 6.0f; }},
        {"another type", [](BiquadFilter& f, BiquadFilterData&) { f.setType(HighShelf); }},
        {"a channel cleared", [](BiquadFilter& f, BiquadFilterData&) { f.clear(1); }},
        {"switched off", [](BiquadFilter& f, BiquadFilterData&) { f.setEnabled(false); }},
        {"another rate", [](BiquadFilter& f, BiquadFilterData&) { f.init(2, 44100.0f); }},
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.name);
        BiquadFilter remembered(LowPass, 1, 64), plain(LowPass, 1, 64);
        remembered.init(2, 48000.0f);
        plain.init(2, 48000.0f);
        BiquadFilterData rememberedData, plainData;
        for (auto* d : {&rememberedData, &plainData})
        {
            d->frequency.value = 1000.0f;
            d->resonance.value = -3.0f;
            d->frequency.isSet = d->resonance.isSet = d->gain.isSet = true;
        }
        BiquadFilter::SettledStereo memo;
        std::mt19937 rng(9);
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        constexpr unsigned long kBlock = 64, kBlocks = 14;
        std::vector<std::vector<float>> played(3, std::vector<float>(kBlock * kBlocks));
        for (auto& channel : played)
            for (auto& x : channel)
                x = dist(rng);
        // A huge sample drives the histories where clearBadStateValue judges them.
        played[0][kBlock * 3 + 5] = 1e30f;
        auto expected = played;
        bool tookThePass = false;
        // Blocks 0 .. 5 on channels 0 and 1, then the change; block 8 switches back on; from block 10 channel
        // 1 plays from a third buffer, block 12 is shorter, block 13 runs both channels on one buffer.
        for (unsigned long k = 0; k < kBlocks; ++k)
        {
            if (k == 6)
            {
                change.apply(remembered, rememberedData);
                change.apply(plain, plainData);
            }
            if (k == 8)
            {
                remembered.setEnabled(true);
                plain.setEnabled(true);
            }
            const unsigned long second = k == 13 ? 0 : k < 10 ? 1 : 2;
            const unsigned long n = k == 12 ? 23 : kBlock;
            float* rememberedPointers[2] = {played[0].data() + k * kBlock, played[second].data() + k * kBlock};
            float* plainPointers[2] = {expected[0].data() + k * kBlock, expected[second].data() + k * kBlock};
            rememberedData.bus.channelBuffers = rememberedPointers;
            plainData.bus.channelBuffers = plainPointers;
            const Range<unsigned long> both{0, 1, false};
            const bool passed = remembered.processSettled(rememberedData, n, both, memo);
            if (!passed) remembered.processBlock(rememberedData, n, both);
            plain.processBlock(plainData, n, both);
            if (k == 0 || k == 13) EXPECT_FALSE(passed) << "block " << k;
            tookThePass = tookThePass || passed;
            ASSERT_TRUE(played == expected) << "block " << k;
        }
        EXPECT_TRUE(tookThePass);
        EXPECT_NE(played[1], std::vector<float>(kBlock * kBlocks, 0.0f));
    }
}
