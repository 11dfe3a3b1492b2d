/*
 * Checks a sample-hold quantiser, a random impulse generator and a noise generator against values
 * recomputed in the tests. A test builds a block, wraps it in a kit, points a data struct at its
 * sample buffers, binds constants or buffers as parameters, and calls processBlock inside the
 * kit's runBlock. Bitcrush and Dust work in place, so the buffer that held the input holds the
 * result afterwards. Hold and generator state live in the block and carry over from call to call,
 * which is why comparisons start from fresh instances or set the state by hand. The end of the
 * file registers each block for a shared extreme-input test.
 */
#include "dsp/blocks/Bitcrush.h"
#include "dsp/blocks/Dust.h"
#include "dsp/blocks/WhiteNoise.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
// Crushes one channel of `x` with constant settings, in calls of `chunk` samples.
std::vector<float> crush(Bitcrush& block, BlockTestKit& kit, std::vector<float> x, float depth, float factor,
                         unsigned long chunk = 16)
{
    // The samples are processed in place in the by-value copy, so the caller's noise stays intact
    // for comparison. `chunk` must be above 0 or the loop would not advance.
    for (unsigned long p = 0; p < x.size(); p += chunk)
    {
        // The last call may be shorter: 200 samples in chunks of 7 make 28 full calls and one of
        // 4.
        const unsigned long n = std::min(chunk, x.size() - p);
        BitcrushData data;
        data.bus.buffer = x.data() + p;
        TestParameter::constant(depth).bind(data.bitDepth);
        TestParameter::constant(factor).bind(data.downsample);
        // The braces give the first and last channel, both included, so {0, 0} is one channel.
        kit.runBlock(n, [&] { block.processBlock(data, n, {0, 0}); });
    }
    return x;
}

// Sample-and-hold as pinned: after a clear the first f + 1 outputs are 0, then every (f + 2)-th input
// is held for f + 2 samples.
float heldReference(const std::vector<float>& x, unsigned long i, unsigned long f, float steps)
{
    // With f = 2, outputs 0 to 2 are 0, outputs 3 to 6 repeat x[3], and output 7 takes x[7].
    if (i < f + 1) return 0.0f;
    const unsigned long taken = f + 1 + (i - (f + 1)) / (f + 2) * (f + 2);
    // Truncation goes toward zero, so at 128 steps both 0.005 and -0.005 become 0. The steps used
    // are powers of two, so the division adds no rounding and the test can compare exactly.
    return std::trunc(x[taken] * steps) / steps;
}
} // namespace

TEST(Bitcrush, HoldsFPlusTwoSamplesAndQuantises)
{
    const auto x = uniformNoise(200, 9);
    // `steps` is 2^(depth - 1), with the depth limited to 1..16: depth 0 gives the same 1 step as
    // depth 1, and 20 the same 32768 as 16. The 16-bit row uses factor 2 because factor 1 at that
    // depth bypasses the hold.
    struct Row
    {
        float depth, factor, steps;
    };
    const Row rows[] = {{16, 2, 32768}, {15, 1, 16384}, {8, 1, 128},   {8, 3, 128},
                        {1, 2, 1},      {0, 2, 1},      {20, 2, 32768}};
    for (const auto& row : rows)
        for (unsigned long chunk : {1ul, 7ul, 200ul})
        {
            // One sample per call, an uneven chunk and the whole signal at once must agree, which
            // they do only if the hold counter and held value survive between calls.
            SCOPED_TRACE(::testing::Message()
                         << row.depth << " bits, factor " << row.factor << ", chunk " << chunk);
            // A new block for each run, since a hold left from the previous chunk size would
            // replace the leading zeros.
            auto block = std::make_shared<Bitcrush>();
            BlockTestKit kit(block, 1);
            const auto y = crush(*block, kit, x, row.depth, row.factor, chunk);
            for (unsigned long i = 0; i < x.size(); ++i)
                ASSERT_EQ(y[i], heldReference(x, i, static_cast<unsigned long>(row.factor), row.steps)) << i;
        }
}

TEST(Bitcrush, SixteenBitsAtFactorOneIsBitExactAndDepthOneTruncatesToZero)
{
    const auto x = uniformNoise(100, 4);
    auto block = std::make_shared<Bitcrush>();
    BlockTestKit kit(block, 1);
    EXPECT_EQ(crush(*block, kit, x, 16, 1), x);
    for (float y : crush(*block, kit, x, 1, 0))
        EXPECT_EQ(y, 0.0f); // (-1, 1) truncated to whole numbers
}

// Settings that hold play what buffers of the same values play, to the bit, call after call (the hold carried
// across calls): depths and factors between and beyond their ranges, 16 bits at factor 1 left alone.
TEST(Bitcrush, HeldSettingsPlayWhatBuffersOfThemPlay)
{
    // The input goes past full scale on purpose, so both parameter paths must also agree outside
    // -1..1.
    const auto x = uniformNoise(300, 12, -1.5f, 1.5f);
    const std::pair<float, float> settings[] = {{16, 1}, {16, 0}, {12.5f, 1}, {8, 3.5f}, {3, 0}, {0, 7}, {40, 2}};
    for (const auto& [depth, factor] : settings)
    {
        SCOPED_TRACE(::testing::Message() << depth << " bits, factor " << factor);
        // Two instances, because each carries its own hold; sharing one would let the first call
        // disturb the second.
        auto held = std::make_shared<Bitcrush>(), buffered = std::make_shared<Bitcrush>();
        BlockTestKit heldKit(held, 1), bufferedKit(buffered, 1);
        auto a = x, b = x;
        for (unsigned long p = 0; p < x.size(); p += 64)
        {
            // 300 samples give four calls of 64 and one of 44, and neither 64 nor 44 is a multiple
            // of every hold length, so holds straddle call boundaries.
            const unsigned long n = std::min(64ul, x.size() - p);
            BitcrushData one, many;
            one.bus.buffer = a.data() + p;
            many.bus.buffer = b.data() + p;
            TestParameter::constant(depth).bind(one.bitDepth);
            TestParameter::constant(factor).bind(one.downsample);
            auto depths = TestParameter::shared(std::vector<float>(n, depth));
            auto factors = TestParameter::shared(std::vector<float>(n, factor));
            depths.bind(many.bitDepth);
            factors.bind(many.downsample);
            heldKit.runBlock(n, [&] { held->processBlock(one, n, {0, 0}); });
            bufferedKit.runBlock(n, [&] { buffered->processBlock(many, n, {0, 0}); });
        }
        for (unsigned long i = 0; i < x.size(); ++i)
            ASSERT_EQ(a[i], b[i]) << i;
    }
}

TEST(Bitcrush, ClearForgetsTheHeldSamplePerChannel)
{
    auto block = std::make_shared<Bitcrush>();
    BlockTestKit kit(block, 2);
    TestAudio audio(2, 8, 0.5f);
    BitcrushData data;
    data.bus = audio.bus();
    TestParameter::constant(16).bind(data.bitDepth);
    TestParameter::constant(2).bind(data.downsample);
    kit.runBlock(4, [&] { block->processBlock(data, 4, {0, 1}); }); // takes 0.5 at its 4th sample
    block->clear(1);
    // A new input level tells a sample still held (0.5) from one freshly taken (0.25). At factor 2
    // the 0.5 is held for four samples, one of them already played, so the next two calls' worth
    // of output still falls within it.
    audio.fill(0.25f);
    kit.runBlock(2, [&] { block->processBlock(data, 2, {0, 1}); });
    EXPECT_EQ(audio.data[0][0], 0.5f); // still holding
    EXPECT_EQ(audio.data[1][0], 0.0f); // cleared
    // Channels 0 and 1 exist, so 2 is the first index out of range.
    EXPECT_THROW(block->clear(2), std::out_of_range);
}

TEST(Dust, DensityZeroGivesNoImpulseAndFourOrMoreGivesOneEverySample)
{
    // The input never touches 0, so samples passed through can be told from silence.
    const auto x = uniformNoise(2000, 11, 0.1f, 0.9f);
    for (std::uint32_t mode : {Dust::kIntoSilence, Dust::kOverInput, Dust::kModulateInput})
    {
        SCOPED_TRACE(mode);
        for (float density : {0.0f, 4.0f, 10.0f})
        {
            auto block = std::make_shared<Dust>();
            block->mode = mode;
            BlockTestKit kit(block, 1);
            auto y = x;
            DustData data;
            data.bus.buffer = y.data();
            TestParameter::constant(density).bind(data.density);
            // A gain of 0 does not mute: the expected impulses below carry no gain factor at all.
            TestParameter::constant(0.0f).bind(data.gain);
            // The block and the reference both start from 5, so their draws match sample by
            // sample.
            block->state = 5;
            kit.runBlock(y.size(), [&] { block->processBlock(data, y.size(), {0, 0}); });

            std::uint64_t draws = 5;
            for (unsigned long i = 0; i < x.size(); ++i)
            {
                if (density == 0.0f)
                {
                    // Without an impulse, only the into-silence mode clears the sample; the other
                    // two leave the input as it was.
                    ASSERT_EQ(y[i], mode == Dust::kIntoSilence ? 0.0f : x[i]) << i;
                    continue;
                }
                // nextRandom advances `draws`, so exactly one draw per sample keeps the reference
                // in step. The factor is a float literal widened afterwards, which keeps its float
                // rounding in the result.
                const double r = Dust::nextRandom(draws) * static_cast<double>(4.656613e-10f);
                // At density 4 the divisor is 1 and t spans the range checked below. At density 10
                // it is 2.5, so r = 0.5 gives t = 2 * (0.5 - 0.2) = 0.6.
                const auto t = static_cast<float>(2.0 * (0.5 - r / (density * 0.25)));
                ASSERT_GT(t, -1.0f);
                ASSERT_LE(t, 1.0f);
                ASSERT_FLOAT_EQ(y[i], mode == Dust::kModulateInput ? x[i] * (t + 1.0f) : t) << i;
            }
        }
    }
}

TEST(Dust, ImpulseRateIsDensityOverFourAndUnsetDensityIsSilence)
{
    auto block = std::make_shared<Dust>();
    BlockTestKit kit(block, 2);
    block->copyFirstChannel = true;
    TestAudio audio(2, 4096);
    DustData data;
    data.bus = audio.bus();
    TestParameter::constant(1.0f).bind(data.density);
    unsigned long impulses = 0;
    for (int k = 0; k < 10; ++k)
    {
        kit.runBlock(4096, [&] { block->processBlock(data, 4096, {0, 1}); });
        for (float v : audio.data[0])
            impulses += v != 0.0f;
        EXPECT_EQ(audio.data[1], audio.data[0]);
    }
    // Density 1 should hit about 10240 of the 40960 samples; the tolerance allows roughly 819
    // either way.
    EXPECT_NEAR(impulses / 40960.0, 0.25, 0.02);

    DustData unset; // density and gain unset: read as the constant 0
    // The bus still holds the last block's impulses, so zeros here show that they were
    // overwritten, not merely that none were added.
    unset.bus = audio.bus();
    kit.runBlock(4096, [&] { block->processBlock(unset, 4096, {0, 1}); });
    for (float v : audio.data[0])
        ASSERT_EQ(v, 0.0f);
}

// The C library's generator is one per process behind a lock: three other threads calling rand() made a
// 64-sample block take up to 207 us. Dust leaves it alone, and two instances are not in step.
TEST(Dust, DrawsFromAGeneratorOfItsOwn)
{
    auto run = [](const std::shared_ptr<Dust>& block)
    {
        BlockTestKit kit(block, 1);
        std::vector<float> y(4096, 0.0f);
        DustData data;
        data.bus.buffer = y.data();
        TestParameter::constant(2.0f).bind(data.density);
        EXPECT_EQ(kit.runBlockCountingAllocations(y.size(), [&] { block->processBlock(data, y.size(), {0, 0}); }),
                  0u);
        return y;
    };
    std::srand(77);
    const int expected = std::rand();
    // Seeding again rewinds the C generator. Had the run drawn from it even once, the next rand()
    // would be a later number of the sequence and differ from `expected`.
    std::srand(77);
    const auto first = run(std::make_shared<Dust>());
    EXPECT_EQ(std::rand(), expected);
    // Both runs use equal settings and length, so a difference can come only from the instances'
    // starting states.
    EXPECT_NE(run(std::make_shared<Dust>()), first);
}

TEST(WhiteNoise, DeterministicFromItsSeedAndNeverPlusOne)
{
    auto block = std::make_shared<WhiteNoise>();
    BlockTestKit kit(block, 2);
    TestAudio audio(2, 8);
    WhiteNoiseData data;
    data.output = audio.bus();
    kit.runBlock(5, [&] { block->processBlock(data, 5, {0, 0}); });
    const float expected[] = {-0.99962288f, 0.71755940f, -0.59314215f, -0.57157499f, 0.37415954f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(audio.data[0][i], expected[i], 1e-7f) << i;

    // The generator runs on across channels: a fresh instance over two channels gives channel 1 the
    // continuation of channel 0, and copyFirstChannel repeats channel 0 instead.
    auto a = std::make_shared<WhiteNoise>(), b = std::make_shared<WhiteNoise>();
    BlockTestKit kitA(a, 2), kitB(b, 2);
    TestAudio two(2, 16), one(1, 32);
    WhiteNoiseData dataA, dataB;
    dataA.output = two.bus();
    dataB.output = one.bus();
    kitA.runBlock(16, [&] { a->processBlock(dataA, 16, {0, 1}); });
    kitB.runBlock(32, [&] { b->processBlock(dataB, 32, {0, 0}); });
    // Channel 1 matches samples 16 to 31 of the single long channel, so a whole channel is filled
    // before the next begins, rather than both being drawn sample by sample in turn.
    EXPECT_TRUE(std::equal(two.data[1].begin(), two.data[1].end(), one.data[0].begin() + 16));
    a->copyFirstChannel = true;
    kitA.runBlock(16, [&] { a->processBlock(dataA, 16, {0, 1}); });
    EXPECT_EQ(two.data[0], two.data[1]);

    // The states at the very top of the range would round to +1 in float; they stay below it.
    for (std::int32_t s : {0x7fffffff, 0x7fffffe0, -1, 0})
    {
        // The state is set before each one-sample run, so the output depends on this value and not
        // on earlier draws.
        block->state = s;
        kit.runBlock(1, [&] { block->processBlock(data, 1, {0, 0}); });
        EXPECT_LT(audio.data[0][0], 1.0f) << s;
        EXPECT_GE(audio.data[0][0], -1.0f) << s;
        // State 0 must land exactly on the lower bound, which is included in the range while +1 is
        // not.
        if (s == 0)
        {
            EXPECT_EQ(audio.data[0][0], -1.0f);
        }
    }
}

namespace
{
// A case holds a name, a factory and a function that runs the block on a supplied bus. The
// downcast in that function relies on the factory making the same type.
ExtremeInputCase bitcrushCase()
{
    return {"Bitcrush", [] { return std::make_shared<Bitcrush>(); },
            [](ProcessBlock& b, BlockBus& bus, unsigned long n)
            {
                BitcrushData data;
                data.bus = bus;
                TestParameter::constant(8.0f).bind(data.bitDepth);
                TestParameter::constant(2.0f).bind(data.downsample);
                static_cast<Bitcrush&>(b).processBlock(data, n, {0, b.getNumChannels() - 1});
            }};
}
ExtremeInputCase dustCase()
{
    return {"Dust",
            []
            {
                auto d = std::make_shared<Dust>();
                // This mode makes the output depend on the input, so extreme samples reach the
                // arithmetic; the into-silence mode would discard them.
                d->mode = Dust::kModulateInput;
                return d;
            },
            [](ProcessBlock& b, BlockBus& bus, unsigned long n)
            {
                DustData data;
                data.bus = bus;
                TestParameter::constant(0.5f).bind(data.density);
                TestParameter::constant(0.0f).bind(data.gain);
                static_cast<Dust&>(b).processBlock(data, n, {0, b.getNumChannels() - 1});
            }};
}
ExtremeInputCase whiteNoiseCase()
{
    return {"WhiteNoise", [] { return std::make_shared<WhiteNoise>(); },
            [](ProcessBlock& b, BlockBus& bus, unsigned long n)
            {
                WhiteNoiseData data;
                // The bus serves as output only, so its incoming samples do not act as a parameter
                // here.
                data.output = bus;
                static_cast<WhiteNoise&>(b).processBlock(data, n, {0, b.getNumChannels() - 1});
            }};
}
} // namespace

VELTO_EXTREME_INPUT_CASE({bitcrushCase()});
VELTO_EXTREME_INPUT_CASE({dustCase()});
VELTO_EXTREME_INPUT_CASE({whiteNoiseCase()});
