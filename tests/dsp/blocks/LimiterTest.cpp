#include "dsp/blocks/Limiter.h"
#include "dsp/framework/ScopedFlushToZero.h"

#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
constexpr float kRate = 48000.0f;

// The product's limiter: 0 dB ceiling, 100 ms release, no look-ahead.
struct LimiterRig
{
    explicit LimiterRig(unsigned long channels = 2)
        : limiter(std::make_shared<Limiter>()), kit(limiter, channels, kRate)
    {
        data.threshold.value = 0.0f;
        data.release.value = 100.0f;
    }

    void run(TestAudio& audio, unsigned long n, unsigned long offset = 0)
    {
        data.bus = audio.bus(offset);
        EXPECT_EQ(kit.runBlockCountingAllocations(n,
                                                  [&] {
                                                      limiter->processBlock(data, n, {0, 0, false});
                                                  }),
                  0u);
    }

    std::shared_ptr<Limiter> limiter;
    BlockTestKit kit;
    LimiterData data;
};

float decibels(float x)
{
    return 20.0f * std::log10(x);
}
} // namespace

TEST(Limiter, ProductSettingsPassAHalfScaleSineBitExactly)
{
    LimiterRig rig;
    TestAudio audio(2);
    const auto x = sine(1000.0, kRate, kPoolBufferSize, 0.5);
    for (int block = 0; block < 3; ++block)
    {
        audio.set(0, x);
        audio.set(1, x);
        rig.run(audio, kPoolBufferSize);
        ASSERT_EQ(audio.data[0], x);
        ASSERT_EQ(audio.data[1], x);
    }
}

TEST(Limiter, APeakIsCaughtAtOnceAndReleasedOverTheReleaseTime)
{
    // Only one channel peaks, either of the two; both get the same attenuation.
    for (unsigned long peaked : {0ul, 1ul})
    {
        SCOPED_TRACE(peaked == 0 ? "left peaks" : "right peaks");
        const unsigned long other = 1 - peaked;
        LimiterRig rig;
        TestAudio audio(2);
        std::vector<float> x(kPoolBufferSize, 0.5f);
        x[0] = 2.0f;
        audio.set(peaked, x);
        audio.set(other, std::vector<float>(kPoolBufferSize, 0.5f));
        rig.run(audio, kPoolBufferSize);

        EXPECT_NEAR(audio.data[peaked][0], 1.0f, 1e-6f);
        EXPECT_LE(audio.data[peaked][0], 1.0f);
        EXPECT_NEAR(audio.data[other][0], 0.25f, 1e-6f);
        EXPECT_NEAR(audio.data[peaked][1], 0.25f, 1e-4f);

        // The gain glides back from -6.02 dB with 1000 / (100 * 48000) per sample.
        const double start = -20.0 * std::log10(2.0);
        const double c = 1000.0 / (100.0 * kRate);
        for (unsigned long k : {1ul, 100ul, 1000ul, 4095ul})
        {
            const double g = start * std::pow(1.0 - c, static_cast<double>(k));
            EXPECT_NEAR(audio.data[peaked][k], 0.5 * std::pow(10.0, g / 20.0), 2e-5) << k;
            EXPECT_EQ(audio.data[peaked][k], audio.data[other][k]) << k;
        }

        audio.fill(0.5f);
        rig.run(audio, 705);
        // 4800 samples after the peak.
        EXPECT_NEAR(rig.limiter->getGainState(), -2.215f, 2e-3f);
        EXPECT_NEAR(decibels(audio.data[peaked][704] / 0.5f), -2.215f, 2e-3f);

        // Clearing keeps the gain where it is.
        const float before = rig.limiter->getGainState();
        rig.limiter->clear();
        EXPECT_EQ(rig.limiter->getGainState(), before);
    }
}

// After a reduction the gain comes all the way back to 0 dB, whether subnormals are flushed (as on the
// audio thread) or not, and the limiter passes blocks untouched again: the engine's silent-block skip
// waits for exactly that. The end changes no sample: so close to 0 dB the gain was already exactly 1.
TEST(Limiter, ARecoveryEndsAtZeroDecibelsAndTheLimiterIsIdleAgain)
{
    for (bool flush : {true, false})
    {
        ScopedFlushToZero::setOn(flush);
        LimiterRig rig;
        TestAudio audio(2);
        audio.fill(0.25f);
        audio.data[0][0] = 2.0f;
        rig.run(audio, kPoolBufferSize);
        ASSERT_LT(rig.limiter->getGainState(), -1.0f);

        // 60 s of a quiet signal: a few seconds of glide, then nothing left to recover.
        const std::vector<float> quiet(kPoolBufferSize, 0.25f);
        const unsigned long blocks = static_cast<unsigned long>(60.0f * kRate) / kPoolBufferSize;
        unsigned long firstIdle = 0;
        for (unsigned long b = 1; b <= blocks && firstIdle == 0; ++b)
        {
            audio.fill(0.25f);
            rig.run(audio, kPoolBufferSize);
            if (rig.limiter->getGainState() == 0.0f)
            {
                firstIdle = b;
                // The glide's last block: its gain was already exactly 1.
                EXPECT_EQ(audio.data[0], quiet) << "flush " << flush;
            }
        }
        ASSERT_NE(firstIdle, 0u) << "flush " << flush << ": the gain stayed at " << rig.limiter->getGainState();
        EXPECT_LT(firstIdle * kPoolBufferSize, static_cast<unsigned long>(15.0f * kRate)) << "flush " << flush;
        // Idle: the block comes out as it went in, as it did in the last blocks of the glide.
        audio.fill(0.25f);
        rig.run(audio, kPoolBufferSize);
        EXPECT_EQ(audio.data[0], quiet) << "flush " << flush;
        EXPECT_EQ(audio.data[1], quiet) << "flush " << flush;
    }
    ScopedFlushToZero::setOn(false);
}

// While the release glide still changes a sample, it runs; once the state's gain factor is exactly 1 the
// release ends (well before the glide's own steps are lost below 1e-20 dB, some five seconds after this
// peak): the state is 0 and what follows passes bit for bit.
TEST(Limiter, AReleasedGainEndsItsGlideAtAFactorOfOne)
{
    LimiterRig rig;
    TestAudio audio(2);
    const unsigned long block = 512;
    std::vector<float> x(block, 0.25f);
    x[0] = 2.0f;
    audio.set(0, x);
    audio.set(1, x);
    rig.run(audio, block);
    ASSERT_LT(rig.limiter->getGainState(), -1.0f);

    const auto blocksIn = [&](double seconds) { return static_cast<unsigned long>(seconds * kRate) / block; };
    unsigned long k = 1;
    for (; k < blocksIn(1.0); ++k)
    {
        audio.fill(0.25f);
        rig.run(audio, block);
    }
    // A second after the peak the glide is still heard.
    EXPECT_LT(rig.limiter->getGainState(), 0.0f);
    EXPECT_LT(audio.data[0][block - 1], 0.25f);

    unsigned long restedAt = 0;
    for (; k < blocksIn(2.5); ++k)
    {
        audio.fill(0.25f);
        rig.run(audio, block);
        if (rig.limiter->getGainState() == 0.0f)
        {
            if (restedAt == 0) restedAt = k;
            for (const auto& channel : audio.data)
                for (unsigned long i = 0; i < block; ++i)
                    ASSERT_EQ(channel[i], 0.25f) << "block " << k << " sample " << i;
        }
        else
        {
            ASSERT_EQ(restedAt, 0u) << "the gain left unity again at block " << k;
        }
    }
    EXPECT_GT(restedAt, 0u) << "the release has not ended 2.5 s after the peak";
}

// A constant threshold and release without look-ahead run in one pass; a release given as a buffer takes the
// passes that pass stands for. The one pass glides back in closed form where the passes round every step, so the
// two give the same samples within two millionths (and a gain within 2e-5 of the other's, in dB: an audible
// difference would be thousands of times that), through reductions, glides, their ends, silence and the values
// that go through libm (NaN, infinities, subnormals), flushed or not; the attack, the ceiling and NaN where
// the passes give NaN are alike.
TEST(Limiter, TheOnePassGivesWhatThePassesGive)
{
    // Relatively, and within the smallest normal float for what the last bits of a subnormal make of it.
    auto near = [](float x, float y, float relative)
    {
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
        if (std::isinf(x) || std::isinf(y)) return x == y;
        return std::fabs(x - y) <= relative * std::fabs(y) + std::numeric_limits<float>::min();
    };
    struct Row
    {
        const char* name;
        unsigned long channels; // 0: one shared buffer
        float thresholdDb;
        float releaseMs;
        bool flush;
        bool awkward; // else the glide ends within the run
    };
    const Row rows[] = {{"product", 2, 0.0f, 100.0f, true, false},
                        {"product, awkward values", 2, 0.0f, 100.0f, true, true},
                        {"product unflushed", 2, 0.0f, 100.0f, false, true},
                        {"mono bus", 0, 0.0f, 100.0f, true, true},
                        {"three channels", 3, -6.0f, 20.0f, true, true},
                        {"instant release", 2, -3.0f, 0.0f, true, true},
                        {"loud threshold", 2, 12.0f, 1000.0f, false, true},
                        {"muted", 2, std::numeric_limits<float>::lowest(), 100.0f, true, true}};
    // Blocks of a burst over the ceiling, the glide through quiet noise, silence with subnormals, the awkward
    // values (an infinity holds the gain down for good), then quiet noise until the glide has ended.
    auto input = [](bool awkwardValues, unsigned long block, unsigned long c, unsigned long n)
    {
        const auto seed = static_cast<std::uint32_t>(block * 10 + c);
        if (block == 0) return uniformNoise(n, seed, -3.0f, 3.0f);
        if (block == 2)
        {
            std::vector<float> x(n, 0.0f);
            for (unsigned long i = 0; i < n; i += 3)
                x[i] = i % 2 == 0 ? 1e-40f : -1e-41f;
            return x;
        }
        auto x = uniformNoise(n, seed, -0.9f, 0.9f);
        if (block == 3 && awkwardValues)
        {
            const float awkward[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(), 0.0f, -0.0f, 5.0f};
            for (unsigned long i = 0; i < std::size(awkward); ++i)
                x[(i * 37 + c) % n] = awkward[i];
        }
        return x;
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ScopedFlushToZero::setOn(row.flush);
        const unsigned long channels = std::max(row.channels, 1ul);
        LimiterRig onePass(channels), passes(channels);
        std::vector<float> release(kPoolBufferSize, row.releaseMs);
        for (LimiterRig* rig : {&onePass, &passes})
        {
            rig->data.threshold.value = row.thresholdDb;
            rig->data.release.value = row.releaseMs;
        }
        passes.data.release.buffer = release.data();
        TestAudio a(channels), b(channels);
        const unsigned long sizes[] = {512, 61, kPoolBufferSize, 64, 1};
        for (unsigned long block = 0; block < 150; ++block)
        {
            const unsigned long n = sizes[block % std::size(sizes)];
            for (unsigned long c = 0; c < channels; ++c)
            {
                a.set(c, input(row.awkward, block, c, n));
                b.set(c, input(row.awkward, block, c, n));
            }
            if (row.channels == 0)
            {
                onePass.data.bus = a.singleBus(0);
                passes.data.bus = b.singleBus(0);
                onePass.limiter->processBlock(onePass.data, n, {0, 0, false});
                passes.limiter->processBlock(passes.data, n, {0, 0, false});
            }
            else
            {
                onePass.run(a, n);
                passes.run(b, n);
            }
            for (unsigned long c = 0; c < channels; ++c)
                for (unsigned long i = 0; i < n; ++i)
                    ASSERT_TRUE(near(a.data[c][i], b.data[c][i], 2e-6f))
                        << "block " << block << ", channel " << c << ", sample " << i << ": " << a.data[c][i]
                        << " against " << b.data[c][i];
            ASSERT_TRUE(near(onePass.limiter->getGainState(), passes.limiter->getGainState(), 2e-5f))
                << "block " << block << ": " << onePass.limiter->getGainState() << " dB against "
                << passes.limiter->getGainState();
        }
        if (!row.awkward)
        {
            EXPECT_EQ(onePass.limiter->getGainState(), 0.0f) << "the glide never ended";
        }
    }
    ScopedFlushToZero::setOn(false);
}

// A release that adds the dry signal as it glides plays what the block and then the sum play, to the bit: the
// output, the gain, and the wet signal where it is kept, through a glide over quiet noise in blocks of every size, a
// loud sample inside a block and silence. Where the block takes its passes (a look-ahead, a release given per
// sample, a mono bus) or has nothing to glide, it adds nothing and leaves the limiter as it was.
TEST(Limiter, AReleaseAddingAsItGlidesPlaysWhatTheBlockAndTheSumPlay)
{
    struct Row
    {
        const char* name;
        unsigned long lookahead;
        bool releaseAsBuffer;
        bool mono;
        bool adds;
    };
    const Row rows[] = {{"product", 0, false, false, true},
                        {"look-ahead", 8, false, false, false},
                        {"release per sample", 0, true, false, false},
                        {"mono bus", 0, false, true, false}};
    auto input = [](unsigned long block, unsigned long c, unsigned long n)
    {
        const auto seed = static_cast<std::uint32_t>(block * 10 + c);
        if (block == 0) return uniformNoise(n, seed, -3.0f, 3.0f);
        if (block % 9 == 4) return std::vector<float>(n, 0.0f);
        auto x = uniformNoise(n, seed, -0.9f, 0.9f);
        if (block % 9 == 7) x[n / 2] = 1.5f; // an over inside the block
        return x;
    };
    for (const Row& row : rows)
        for (const bool keepWet : {false, true})
        {
            SCOPED_TRACE(std::string(row.name) + (keepWet ? ", wet kept" : ""));
            LimiterRig adding, inTurn;
            std::vector<float> release(kPoolBufferSize, 100.0f);
            for (LimiterRig* rig : {&adding, &inTurn})
            {
                rig->data.lookahead = row.lookahead;
                if (row.releaseAsBuffer) rig->data.release.buffer = release.data();
            }
            TestAudio a(2), b(2), dry(2), out(2), expected(2);
            const unsigned long sizes[] = {512, 61, 64, 1, kPoolBufferSize, 48};
            unsigned long added = 0;
            for (unsigned long block = 0; block < 60; ++block)
            {
                const unsigned long n = sizes[block % std::size(sizes)];
                for (unsigned long c = 0; c < 2; ++c)
                {
                    a.set(c, input(block, c, n));
                    b.set(c, input(block, c, n));
                    dry.set(c, input(block + 100, c, n));
                    out.set(c, std::vector<float>(n, 5.0f));
                }
                const float gainBefore = adding.limiter->getGainState();
                if (row.mono)
                    adding.data.bus = a.singleBus(0);
                else
                    adding.data.bus = a.bus();
                const unsigned long k = adding.limiter->releaseAdding(
                    adding.data, dry.channel(0), out.channel(0), dry.channel(1), out.channel(1), n, keepWet);
                if (k == 0)
                {
                    ASSERT_TRUE(std::bit_cast<std::uint32_t>(adding.limiter->getGainState()) ==
                                std::bit_cast<std::uint32_t>(gainBefore))
                        << "block " << block;
                    if (row.mono)
                        adding.limiter->processBlock(adding.data, n, {0, 0, false});
                    else
                        adding.run(a, n);
                }
                added += k;
                for (unsigned long c = 0; c < 2; ++c)
                    for (unsigned long i = k; i < n; ++i)
                        out.data[c][i] = a.data[c][i] + dry.data[c][i];
                if (row.mono)
                {
                    inTurn.data.bus = b.singleBus(0);
                    inTurn.limiter->processBlock(inTurn.data, n, {0, 0, false});
                }
                else
                    inTurn.run(b, n);
                for (unsigned long c = 0; c < 2; ++c)
                    for (unsigned long i = 0; i < n; ++i)
                    {
                        const float want = b.data[c][i] + dry.data[c][i];
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(out.data[c][i]), std::bit_cast<std::uint32_t>(want))
                            << "block " << block << ", channel " << c << ", sample " << i;
                        if (i >= k || keepWet)
                            ASSERT_EQ(std::bit_cast<std::uint32_t>(a.data[c][i]),
                                      std::bit_cast<std::uint32_t>(b.data[c][i]))
                                << "wet, block " << block << ", channel " << c << ", sample " << i;
                    }
                ASSERT_EQ(std::bit_cast<std::uint32_t>(adding.limiter->getGainState()),
                          std::bit_cast<std::uint32_t>(inTurn.limiter->getGainState()))
                    << "block " << block;
            }
            if (row.adds)
                EXPECT_GT(added, 5u * kPoolBufferSize);
            else
                EXPECT_EQ(added, 0u);
        }
}

TEST(Limiter, RandomInputNeverExceedsTheCeiling)
{
    struct Row
    {
        float thresholdDb;
        bool asBuffer;
        unsigned long lookahead;
        float releaseMs;
    };
    const Row rows[] = {{0.0f, false, 0, 100.0f},   {-6.0f, false, 0, 100.0f}, {-6.0f, true, 0, 10.0f},
                        {-12.0f, false, 32, 50.0f}, {0.0f, true, 512, 0.0f},   {-3.0f, false, 4000, 1.0f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.thresholdDb << " dB, look-ahead " << row.lookahead);
        LimiterRig rig;
        std::vector<float> threshold(kPoolBufferSize, row.thresholdDb);
        rig.data.threshold.value = row.thresholdDb;
        rig.data.threshold.buffer = row.asBuffer ? threshold.data() : nullptr;
        rig.data.release.value = row.releaseMs;
        rig.data.lookahead = row.lookahead;
        const float ceiling = row.asBuffer ? std::exp(row.thresholdDb * 0.115129254758358f)
                                           : std::pow(10.0f, row.thresholdDb / 20.0f);
        TestAudio audio(2);
        for (std::uint32_t block = 0; block < 8; ++block)
        {
            const unsigned long n = block % 2 == 0 ? 512 : kPoolBufferSize;
            audio.set(0, uniformNoise(kPoolBufferSize, 100 + block, -10.0f, 10.0f));
            audio.set(1, uniformNoise(kPoolBufferSize, 200 + block, -10.0f, 10.0f));
            rig.run(audio, n);
            for (const auto& ch : audio.data)
                for (unsigned long i = 0; i < n; ++i)
                    ASSERT_LE(std::fabs(ch[i]), ceiling) << "block " << block << ", sample " << i;
        }
        EXPECT_EQ(rig.kit.overBorrows(), 0u);
    }
}

TEST(Limiter, SilenceStaysFiniteAndTheLowestThresholdMutes)
{
    LimiterRig rig;
    TestAudio audio(2);
    rig.run(audio, 512);
    EXPECT_TRUE(audio.allFinite(512));
    EXPECT_EQ(audio.data[0][10], 0.0f);
    EXPECT_TRUE(std::isfinite(rig.limiter->getGainState()));

    rig.data.threshold.value = std::numeric_limits<float>::lowest();
    audio.set(0, uniformNoise(512, 5));
    audio.set(1, uniformNoise(512, 6));
    rig.run(audio, 512);
    for (const auto& ch : audio.data)
        for (unsigned long i = 0; i < 512; ++i)
            ASSERT_EQ(ch[i], 0.0f);
}

TEST(Limiter, LookAheadTakesTheMaximumOfEightValuesAveragesTwoAndDelaysTheAudioByTwo)
{
    LimiterRig rig;
    rig.data.release.value = 0.0f; // recoveries are instant, so the curve shows the look-ahead alone
    rig.data.lookahead = 2;
    const unsigned long k0 = 20;
    std::vector<float> x(64, 0.5f);
    x[k0] = 4.0f; // needs 12.04 dB
    TestAudio audio(2);
    audio.set(0, x);
    audio.set(1, x);
    rig.run(audio, 64);

    const float att = decibels(4.0f);
    auto expectedReduction = [&](unsigned long k)
    {
        if (k == k0 + 2 || k == k0 + 10) return att / 2.0f;
        if (k >= k0 + 3 && k <= k0 + 9) return att;
        return 0.0f;
    };
    for (unsigned long k = 0; k < 64; ++k)
    {
        const float in = k < 2 ? 0.0f : x[k - 2];
        const float expected = std::min(1.0f, in * std::pow(10.0f, -expectedReduction(k) / 20.0f));
        ASSERT_NEAR(audio.data[0][k], expected, 1e-5f) << k;
        ASSERT_EQ(audio.data[1][k], audio.data[0][k]) << k;
    }
}

VELTO_EXTREME_INPUT_CASE({"Limiter product settings", [] { return std::make_shared<Limiter>(); },
                          [](ProcessBlock& block, BlockBus& bus, unsigned long n)
                          {
                              LimiterData data;
                              data.bus = bus;
                              data.threshold.value = 0.0f;
                              data.release.value = 100.0f;
                              static_cast<Limiter&>(block).processBlock(data, n, {0, 1, false});
                          }});
VELTO_EXTREME_INPUT_CASE({"Limiter look-ahead, threshold buffer", [] { return std::make_shared<Limiter>(); },
                          [threshold = std::make_shared<std::vector<float>>(kPoolBufferSize, -6.0f)](
                              ProcessBlock& block, BlockBus& bus, unsigned long n)
                          {
                              LimiterData data;
                              data.bus = bus;
                              data.threshold.buffer = threshold->data();
                              data.release.value = 20.0f;
                              data.lookahead = 64;
                              static_cast<Limiter&>(block).processBlock(data, n, {0, 1, false});
                          }});
