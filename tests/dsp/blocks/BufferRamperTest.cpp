/*
 * Checks a smoother that glides towards its input, in a linear and an exponential mode, by pushing
 * short signals through it and comparing the samples and the per-channel state it leaves. Most
 * tests go through a small fixture that processes a signal in place, block by block, and keeps the
 * state between calls, so a second call continues where the first stopped. Expected values come
 * either from arithmetic on time and sample rate (10 ms at 48 kHz is 480 samples) or from another
 * ramper fed the same signal by a different route: other block sizes, the time as a buffer,
 * processPair or advanceConstant.
 */
#include "dsp/blocks/BufferRamper.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
// A ramper in a test tree; ramps a stream handed over in calls of `chunk` samples.
struct Ramper
{
    Ramper(std::uint32_t mode, float rate = 48000.0f, unsigned long channels = 2)
        : block(std::make_shared<BufferRamper>(mode)), kit(block, channels, rate)
    {
    }

    // Works on its own copy of the signal, which the block overwrites in place and which is then
    // returned. State lives in `block`, so successive calls on one Ramper form one continuous
    // stream; a test that needs a start from 0 builds a new Ramper.
    std::vector<float> run(std::vector<float> x, TestParameter time, unsigned long chunk = 64,
                           unsigned long channel = 0)
    {
        for (unsigned long p = 0; p < x.size(); p += chunk)
        {
            // The last call may be shorter: 1000 samples in chunks of 64 give 15 full blocks and
            // one of 40.
            const unsigned long n = std::min(chunk, x.size() - p);
            BufferRamperData data;
            data.bus.buffer = x.data() + p;
            // Binding at offset p keeps a time given per sample in step with the audio, so such a
            // buffer has to be at least as long as x.
            time.bind(data.time, p);
            const auto allocations =
                kit.runBlockCountingAllocations(n,
                                                [&] {
                                                    // The channel range includes both ends, so {channel,
                                                    // channel} processes a single channel, which is why
                                                    // one buffer pointer is enough.
                                                    block->processBlock(data, n, {channel, channel});
                                                });
            EXPECT_EQ(allocations, 0u);
        }
        // Checked once after the loop, whereas allocations are checked block by block.
        EXPECT_EQ(kit.overBorrows(), 0u);
        return x;
    }

    // Has to stay declared before `kit`: members are initialised in declaration order, and the
    // initialiser of `kit` reads `block`.
    std::shared_ptr<BufferRamper> block;
    BlockTestKit kit;
};
} // namespace

// 10 ms at 48 kHz is 480 samples. The first sample already takes a step, so y[0] is 1/480 and
// y[479] is the arrival.
TEST(BufferRamper, LinearStepMovesInEqualStepsAndIsExactAfterwards)
{
    for (unsigned long chunk : {1ul, 64ul, 1000ul})
    {
        SCOPED_TRACE(chunk);
        Ramper r(BufferRamper::kLinear);
        const auto y = r.run(std::vector<float>(1000, 1.0f), TestParameter::constant(10.0f), chunk);
        for (unsigned long i = 0; i < 480; ++i)
            ASSERT_NEAR(y[i], (i + 1) / 480.0f, 1e-5f) << i;
        EXPECT_NEAR(y[479], 1.0f, 1e-5f);
        // Exact equality from here on: rounding gathered over 480 steps is tolerated during the
        // ramp but must not stay in the resting value.
        for (unsigned long i = 480; i < y.size(); ++i)
            ASSERT_EQ(y[i], 1.0f) << i;
    }
}

// Steps held for blocks at a time (the blocks at rest pass as they are) ramp from where the last one
// arrived, whatever the chunking: one sample at a time runs no block at rest.
TEST(BufferRamper, LinearStepsHeldForBlocksRampFromWhereTheyArrived)
{
    // Three plateaus of 700, 800 and 500 samples. A 5 ms ramp takes 240 samples, so each one is
    // reached and then held before the next step, and the steps at 700 and 1500 fall inside a
    // block for the chunk of 64.
    std::vector<float> steps(2000, 1.0f);
    std::fill(steps.begin() + 700, steps.begin() + 1500, -2.0f);
    std::fill(steps.begin() + 1500, steps.end(), 0.5f);
    // The run in chunks of one sample is the reference that the larger chunks must match exactly.
    const auto each = Ramper(BufferRamper::kLinear).run(steps, TestParameter::constant(5.0f), 1);
    for (unsigned long chunk : {64ul, 100ul, 2000ul})
    {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(Ramper(BufferRamper::kLinear).run(steps, TestParameter::constant(5.0f), chunk), each);
    }
    EXPECT_EQ(each[699], 1.0f);
    // The first sample after a step has already moved by 1/240 of the distance: from 1 towards -2
    // that is 3/240, giving 0.9875.
    EXPECT_NEAR(each[700], 1.0f - 3.0f / 240.0f, 1e-5f);
    EXPECT_EQ(each[1499], -2.0f);
    EXPECT_NEAR(each[1500], -2.0f + 2.5f / 240.0f, 1e-5f);
    EXPECT_EQ(each[1999], 0.5f);
}

TEST(BufferRamper, LinearWithZeroTimeOrAnUnknownModeIsTheIdentity)
{
    const auto x = uniformNoise(300, 3);
    Ramper linear(BufferRamper::kLinear);
    EXPECT_EQ(linear.run(x, TestParameter::constant(0.0f)), x);
    // 7 is neither of the two modes; even with a time of 10 ms the input has to come out
    // unchanged.
    Ramper unknown(7);
    EXPECT_EQ(unknown.run(x, TestParameter::constant(10.0f)), x);
}

TEST(BufferRamper, LinearRestartsWhenTheTimeChanges)
{
    // 10 ms to 1, then half-way the time becomes 5 ms: the rest of the distance takes 240 samples.
    Ramper r(BufferRamper::kLinear);
    // The time switches at sample 240, which is 48 samples into the fourth block of 64, so the
    // change is met in the middle of a block.
    std::vector<float> times(960, 10.0f);
    std::fill(times.begin() + 240, times.end(), 5.0f);
    const auto y = r.run(std::vector<float>(960, 1.0f), TestParameter::shared(times));
    EXPECT_NEAR(y[239], 0.5f, 1e-5f);
    EXPECT_NEAR(y[240], 0.5f + 0.5f / 240.0f, 1e-5f);
    EXPECT_NEAR(y[479], 1.0f, 1e-5f);
    EXPECT_EQ(y[480], 1.0f);
}

// A step from 0 to 1 should have covered 1 - 1/e, about 0.632, once the given time has passed.
// This is tried at several rates and with the time both as a constant and as a buffer.
TEST(BufferRamper, ExponentialReachesOneMinusOneOverEAfterItsTime)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
        for (float ms : {2.0f, 10.0f, 50.0f})
            for (bool asBuffer : {false, true})
            {
                SCOPED_TRACE(::testing::Message() << rate << " Hz, " << ms << " ms, buffer " << asBuffer);
                // Truncates to whole samples: 2 ms at 44.1 kHz is 88.2 and becomes 88. The 1 %
                // tolerance below leaves room for that.
                const auto length = static_cast<unsigned long>(rate * ms / 1000.0f);
                Ramper r(BufferRamper::kExponential, rate);
                const auto time = asBuffer ? TestParameter::shared(std::vector<float>(length + 64, ms))
                                           : TestParameter::constant(ms);
                const auto y = r.run(std::vector<float>(length + 64, 1.0f), time);
                EXPECT_NEAR(y[length - 1], 1.0f - 1.0f / std::exp(1.0f),
                            0.01f * (1.0f - 1.0f / std::exp(1.0f)));
            }
}

TEST(BufferRamper, ExponentialBypassPassesInputAndTracksIt)
{
    const auto x = uniformNoise(256, 5);
    // Three ways to ask for no smoothing: no time at all, a constant zero, and a buffer of zeros.
    for (auto time : {TestParameter::unset(), TestParameter::constant(0.0f),
                      TestParameter::shared(std::vector<float>(256, 0.0f))})
    {
        Ramper r(BufferRamper::kExponential);
        EXPECT_EQ(r.run(x, time), x);
        // The state followed the input: smoothing switched on glides from the last input, not from 0.
        EXPECT_EQ(r.block->getChannelData(0).value, x.back());
        // Start and target coincide, so even with 20 ms of smoothing the output has to equal the
        // input exactly; a state left at 0 would give a rising curve instead.
        const auto y = r.run(std::vector<float>(64, x.back()), TestParameter::constant(20.0f));
        EXPECT_EQ(y, std::vector<float>(64, x.back()));
    }
}

TEST(BufferRamper, ExponentialLeavesASettledBlockBitExactButAlwaysRunsFromZero)
{
    Ramper r(BufferRamper::kExponential);
    // 48000 samples are one second, or 100 times the 10 ms time, which gives the glide ample room
    // to end on the target itself.
    const auto settledBlock = r.run(std::vector<float>(48000, 1.0f), TestParameter::constant(10.0f));
    EXPECT_EQ(settledBlock.back(), 1.0f); // arrived exactly, not merely close
    const std::vector<float> ones(64, 1.0f);
    EXPECT_EQ(r.run(ones, TestParameter::constant(10.0f)), ones);
    EXPECT_EQ(r.block->getChannelData(0).value, 1.0f);

    // Close is not arrived: an input 5e-5 away is glided to, not jumped to.
    const std::vector<float> nearlyThere(64, 1.00005f);
    const auto glide = r.run(nearlyThere, TestParameter::constant(10.0f));
    // At 10 ms a sample covers roughly 1/480 of the distance, here about 1e-7, close to the
    // spacing of floats just above 1. The first sample must still move, and after 64 samples, a
    // small part of the time, the target must not have been reached.
    EXPECT_GT(glide[0], 1.0f);
    EXPECT_LT(glide[63], 1.00005f);

    // The distance from the initial 0 is tiny in absolute terms but is still the whole way to go.
    // An arrival test with a fixed tolerance would jump straight to 1e-9 and fail here.
    Ramper fromZero(BufferRamper::kExponential);
    const auto y = fromZero.run(std::vector<float>(64, 1.0e-9f), TestParameter::constant(10.0f));
    EXPECT_LT(y[0], 1.0e-9f);
}

TEST(BufferRamper, ClearKeepsStateAndChannelsAreIndependent)
{
    for (std::uint32_t mode : {BufferRamper::kLinear, BufferRamper::kExponential})
    {
        SCOPED_TRACE(mode);
        Ramper r(mode);
        // 100 of the 480 samples leave channel 0 part of the way, near 0.2 in either mode, so a
        // kept state can be told from both a reset and an arrival. Channel 1 is not processed and
        // must still read 0.
        r.run(std::vector<float>(100, 1.0f), TestParameter::constant(10.0f), 64, 0);
        const float before = r.block->getChannelData(0).value;
        r.block->clear();
        EXPECT_EQ(r.block->getChannelData(0).value, before);
        EXPECT_EQ(r.block->getChannelData(1).value, 0.0f);
        // One more sample has to land above the kept value. Had clear() reset the state, this
        // sample would be about 1/480, far below `before`.
        const auto y = r.run(std::vector<float>(1, 1.0f), TestParameter::constant(10.0f));
        EXPECT_GT(y[0], before);
        EXPECT_LT(y[0], 1.0f);
    }
}

TEST(BufferRamper, NonFiniteStateIsResetAtTheNextBlock)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::uint32_t mode : {BufferRamper::kLinear, BufferRamper::kExponential})
    {
        SCOPED_TRACE(mode);
        Ramper r(mode);
        std::vector<float> x(128, 0.5f);
        // The NaN is the very last sample, so the state is still non-finite when the block ends
        // and the reset is left to the start of the next one.
        x.back() = nan;
        r.run(x, TestParameter::constant(10.0f));
        // Establishes the precondition: without a NaN in the state, the check below would say
        // nothing about the reset.
        ASSERT_TRUE(std::isnan(r.block->getChannelData(0).value));
        const auto y = r.run(std::vector<float>(64, 0.25f), TestParameter::constant(10.0f));
        EXPECT_EQ(y, std::vector<float>(64, 0.25f)); // restarts at rest on the new input
    }
}

TEST(BufferRamper, PerChannelTimesAreReadPerChannel)
{
    // Built by hand because Ramper::run hands over one channel at a time, while this needs two
    // channels with different times in a single processBlock call.
    auto block = std::make_shared<BufferRamper>(BufferRamper::kLinear);
    BlockTestKit kit(block);
    TestAudio audio(2, 64, 1.0f);
    BufferRamperData data;
    data.bus = audio.bus();
    auto times = TestParameter::perChannel({std::vector<float>(64, 1.0f), std::vector<float>(64, 0.5f)});
    times.bind(data.time);
    kit.runBlock(64, [&] { block->processBlock(data, 64, {0, 1}); });
    // The first sample shows the step size: 1 ms is 48 samples and 0.5 ms is 24, so channel 1
    // moves twice as far as channel 0.
    EXPECT_NEAR(audio.data[0][0], 1.0f / 48.0f, 1e-6f);
    EXPECT_NEAR(audio.data[1][0], 1.0f / 24.0f, 1e-6f);
}

namespace
{
// Packs a name, a factory and a process call for the shared extreme-input tests. The factory
// captures `mode` by value because it runs after this function has returned, and the cast below
// relies on the block coming from that factory.
ExtremeInputCase ramperCase(std::string name, std::uint32_t mode)
{
    return {std::move(name), [mode] { return std::make_shared<BufferRamper>(mode); },
            [](ProcessBlock& b, BlockBus& bus, unsigned long n)
            {
                BufferRamperData data;
                data.bus = bus;
                TestParameter::constant(10.0f).bind(data.time);
                // The range includes its last channel, hence the - 1; it covers the channels of
                // whatever block the test built.
                static_cast<BufferRamper&>(b).processBlock(data, n, {0, b.getNumChannels() - 1});
            }};
}
} // namespace

VELTO_EXTREME_INPUT_CASE({ramperCase("BufferRamper linear", BufferRamper::kLinear)});
VELTO_EXTREME_INPUT_CASE({ramperCase("BufferRamper exponential", BufferRamper::kExponential)});

// The one-pole smoother plays the same bits whether its time comes as a constant or as a buffer of that
// constant, over times from instant to slow and a signal with jumps.
TEST(BufferRamper, ExponentialTimeAsConstantOrBufferPlaysAlike)
{
    // Alternates between a slow ramp and a flat -0.75 every 100 samples. With the chunk of 96 used
    // below, jumps fall inside blocks: the first is at sample 100, 4 samples into the second
    // block.
    std::vector<float> x(700);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = (i / 100) % 2 == 0 ? 0.25f + 0.001f * static_cast<float>(i) : -0.75f;
    // At 48 kHz these run from 0.24 of a sample to 5760 samples, far longer than the 700 samples
    // of the signal.
    for (const float ms : {0.005f, 0.3f, 5.0f, 120.0f})
    {
        Ramper constant(BufferRamper::kExponential), buffered(BufferRamper::kExponential);
        const auto a = constant.run(x, TestParameter::constant(ms), 96);
        const auto b = buffered.run(x, TestParameter::shared(std::vector<float>(x.size(), ms)), 96);
        EXPECT_EQ(a, b) << ms << " ms";
        // The state is compared as well as the output, since a small difference in it might not
        // yet show in the samples but would carry into later blocks.
        EXPECT_EQ(constant.block->getChannelData(0).smoothed, buffered.block->getChannelData(0).smoothed);
    }
}

// Two smoothers run as a pair play, to the bit, what each plays alone, and keep the same state: both smoothing
// at constant times, one bypassed or settled beside a moving one, times per sample, a NaN that resets one of
// them, and slow against instant times.
TEST(BufferRamper, ExponentialPairPlaysWhatEachPlaysAlone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Switches level every 70 samples against blocks of 64, so the jumps at 70, 140, 210 and 280
    // all lie inside a block. `scale` gives the two sides different signals.
    const auto jumps = [](float scale)
    {
        std::vector<float> x(320);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = scale * ((i / 70) % 2 == 0 ? 100.0f + 0.37f * static_cast<float>(i) : 2400.0f);
        return x;
    };
    auto withNaN = jumps(1.0f);
    // Sample 100 lies in the second block, which leaves three more blocks to show the reset and
    // the recovery after it.
    withNaN[100] = nan;
    struct Side
    {
        std::vector<float> x;
        TestParameter time;
    };
    // Each case sets the two sides up differently, so that state or coefficients leaking from one
    // side to the other would show against the solo runs. At 48 kHz, 0.01 ms is about half a
    // sample, which lets the constant 700 settle quickly, and 5000 ms is 240000 samples, which
    // keeps a glide moving throughout.
    const struct
    {
        const char* name;
        Side a, b;
    } cases[] = {
        {"both smoothing", {jumps(1.0f), TestParameter::constant(50.0f)}, {jumps(0.5f), TestParameter::constant(20.0f)}},
        {"one bypassed", {jumps(1.0f), TestParameter::constant(0.0f)}, {jumps(2.0f), TestParameter::constant(50.0f)}},
        {"one unset", {jumps(1.0f), TestParameter::unset()}, {jumps(2.0f), TestParameter::constant(5.0f)}},
        {"one settled", {std::vector<float>(320, 700.0f), TestParameter::constant(0.01f)},
         {jumps(1.0f), TestParameter::constant(50.0f)}},
        {"times per sample", {jumps(1.0f), TestParameter::shared(std::vector<float>(320, 30.0f))},
         {jumps(0.25f), TestParameter::constant(50.0f)}},
        {"a NaN resets one", {withNaN, TestParameter::constant(50.0f)}, {jumps(1.0f), TestParameter::constant(50.0f)}},
        {"instant and slow", {jumps(1.0f), TestParameter::constant(0.001f)}, {jumps(1.0f), TestParameter::constant(5000.0f)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The solo rampers give the expected result and the pair is under test. All four start
        // fresh, so their states can be compared from the first block on.
        Ramper aloneA(BufferRamper::kExponential, 48000.0f, 1), aloneB(BufferRamper::kExponential, 48000.0f, 1);
        Ramper pairA(BufferRamper::kExponential, 48000.0f, 1), pairB(BufferRamper::kExponential, 48000.0f, 1);
        auto wantA = c.a.x, wantB = c.b.x, gotA = c.a.x, gotB = c.b.x;
        TestParameter timeA = c.a.time, timeB = c.b.time;
        // 320 samples are exactly five blocks of 64, so the fixed length of 64 below never runs
        // past the end.
        for (unsigned long p = 0; p < gotA.size(); p += 64)
        {
            // Each alone, one block.
            for (auto [alone, x, time] : {std::tuple{&aloneA, &wantA, &timeA}, std::tuple{&aloneB, &wantB, &timeB}})
            {
                BufferRamperData data;
                data.bus.buffer = x->data() + p;
                time->bind(data.time, p);
                alone->kit.runBlock(64, [&] { alone->block->processBlock(data, 64, {0, 0}); });
            }
            BufferRamperData dataA, dataB;
            dataA.bus.buffer = gotA.data() + p;
            dataB.bus.buffer = gotB.data() + p;
            timeA.bind(dataA.time, p);
            timeB.bind(dataB.time, p);
            // The kits are nested because each block belongs to its own kit and processPair runs
            // both at once. The outer count also covers what happens inside the inner kit.
            const auto allocations = pairA.kit.runBlockCountingAllocations(
                64, [&] { pairB.kit.runBlock(64, [&] { BufferRamper::processPair(*pairA.block, dataA, 0, *pairB.block, dataB, 0, 64); }); });
            EXPECT_EQ(allocations, 0u);
            for (auto [pair, alone] : {std::pair{&pairA, &aloneA}, std::pair{&pairB, &aloneB}})
                EXPECT_EQ(pair->block->getChannelData(0).heldStill, alone->block->getChannelData(0).heldStill) << p;
        }
        EXPECT_EQ(pairA.kit.overBorrows() + pairB.kit.overBorrows(), 0u);
        for (std::size_t i = 0; i < gotA.size(); ++i)
        {
            // Compares bits because a NaN is unequal to itself under ==, and the NaN case must
            // match too. It also tells 0 from -0.
            ASSERT_TRUE(std::memcmp(&gotA[i], &wantA[i], sizeof(float)) == 0) << "a at " << i;
            ASSERT_TRUE(std::memcmp(&gotB[i], &wantB[i], sizeof(float)) == 0) << "b at " << i;
        }
        for (auto [pair, alone] : {std::pair{&pairA, &aloneA}, std::pair{&pairB, &aloneB}})
        {
            const auto& got = pair->block->getChannelData(0);
            const auto& want = alone->block->getChannelData(0);
            EXPECT_TRUE(std::memcmp(&got.smoothed, &want.smoothed, sizeof(double)) == 0);
            EXPECT_TRUE(std::memcmp(&got.value, &want.value, sizeof(float)) == 0);
        }
    }
}

// A caller that wants only the state after a block of one value (a read head over a store of zeros) advances it
// without a buffer: the state, bit for bit, and whether it held still are what processBlock on a buffer of that
// value leaves, block after block, while gliding, arriving, bypassed, unset, instant or slow, after a non-finite
// state and over blocks of any length. A value that is not finite or a time per sample is left to processBlock.
TEST(BufferRamper, ExponentialAdvanceOnOneValueLeavesWhatItsBufferLeaves)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Step
    {
        float value;
        unsigned long n;
    };
    // Whole blocks, a shorter one of 37, then a jump down over 512 samples and a block of a single
    // sample, with the state carried from one to the next.
    const std::vector<Step> glide = {{2400.0f, 64}, {2400.0f, 64}, {2400.0f, 37}, {100.0f, 512}, {100.0f, 1}};
    std::vector<Step> arrival(1000, Step{24000.0f, 64}); // 50 ms arrives at 0.5 s after some 0.85 s
    // Goes in front, so the long glide sets out from a state already moving towards 3.5 rather
    // than from the initial 0. The 1000 blocks that follow last 64000 samples, about 1.33 s.
    arrival.insert(arrival.begin(), Step{3.5f, 64});
    arrival.push_back({100.0f, 64}); // and leaves again
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        TestParameter time;
    } cases[] = {
        {"gliding", glide, TestParameter::constant(50.0f)},
        {"arriving and held", arrival, TestParameter::constant(50.0f)},
        {"bypassed", glide, TestParameter::constant(0.0f)},
        {"unset", glide, TestParameter::unset()},
        {"instant", glide, TestParameter::constant(0.001f)},
        {"slow", glide, TestParameter::constant(5000.0f)},
        {"a NaN, then values", {{1.0f, 64}, {nan, 64}, {500.0f, 64}, {500.0f, 64}}, TestParameter::constant(20.0f)},
        {"an infinity", {{inf, 64}, {-inf, 3}, {7.0f, 64}}, TestParameter::constant(20.0f)},
        {"a time per sample", glide, TestParameter::shared(std::vector<float>(512, 30.0f))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ramper buffered(BufferRamper::kExponential, 48000.0f, 1), advanced(BufferRamper::kExponential, 48000.0f, 1);
        TestParameter time = c.time;
        // Remembers whether any block of the case held still, so that the long case can prove it
        // really got there.
        bool held = false;
        for (std::size_t s = 0; s < c.steps.size(); ++s)
        {
            const Step& step = c.steps[s];
            std::vector<float> x(step.n, step.value);
            BufferRamperData data;
            data.bus.buffer = x.data();
            // Bound without an offset, so every block reads its times from the start of the
            // buffer; 512 entries are enough for the longest step.
            time.bind(data.time);
            buffered.kit.runBlock(step.n, [&] { buffered.block->processBlock(data, step.n, {0, 0}); });

            std::vector<float> y(step.n, step.value);
            BufferRamperData other;
            other.bus.buffer = y.data();
            time.bind(other.time);
            bool took = false;
            const auto allocations = advanced.kit.runBlockCountingAllocations(
                step.n, [&] { took = advanced.block->advanceConstant(step.value, other.time, 0, step.n); });
            EXPECT_EQ(allocations, 0u);
            // Predicts a refusal: a value that is not finite, or a time given per sample, must
            // make advanceConstant return false.
            const bool left = !std::isfinite(step.value) || c.time.kind == TestParameter::Kind::Shared;
            EXPECT_EQ(took, !left) << "block " << s;
            // After a refusal the same block goes through processBlock, as a caller would do it.
            // That works only if the refused call left the state as it was, and it keeps both
            // rampers in step for the next block.
            if (!took) advanced.kit.runBlock(step.n, [&] { advanced.block->processBlock(other, step.n, {0, 0}); });

            const auto& want = buffered.block->getChannelData(0);
            const auto& got = advanced.block->getChannelData(0);
            // Stops at the first mismatch, because later blocks start from this state and would
            // differ as a consequence.
            ASSERT_TRUE(std::memcmp(&got.smoothed, &want.smoothed, sizeof(double)) == 0) << "block " << s;
            ASSERT_TRUE(std::memcmp(&got.value, &want.value, sizeof(float)) == 0) << "block " << s;
            ASSERT_EQ(got.heldStill, want.heldStill) << "block " << s;
            held = held || got.heldStill;
        }
        // Binds only for the case of 1002 steps; the others have at most five and pass whether or
        // not they arrive. Without it, that case could pass without a single block held still.
        EXPECT_TRUE(held || c.steps.size() < 100) << "the glide arrived";
    }
}
