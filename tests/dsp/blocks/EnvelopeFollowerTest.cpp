/*
 * Feeds blocks of synthetic audio through an envelope follower and compares the samples it writes,
 * and the envelope it keeps, with values worked out independently. Most tests share a two-channel
 * rig, which also checks that both outputs match and that processing allocates nothing. Early
 * tests compare with closed formulas for decay, attack and gain; later ones replay the smoothing
 * rule sample by sample with a running state of their own. Because the follower remembers its
 * envelope between blocks, the order of the runs on one instance is part of what is tested. The
 * last test repeats the comparison bit for bit on each instruction set the machine can run.
 */
#include "dsp/blocks/EnvelopeFollower.h"

#include "dsp/vector/VecReference.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
// At 48 samples per millisecond the times used below turn into easy sample counts: 100 ms is 4800
// samples, so a release of 100 ms moves the envelope by 1/4800 of the distance per sample.
constexpr float kRate = 48000.0f;

// One follower with its envelope state, parameters and output buffers. Building a new rig starts
// from a fresh envelope; reusing one continues from where the last run stopped.
struct FollowerRig
{
    FollowerRig() : follower(std::make_shared<EnvelopeFollower>()), kit(follower, 2, kRate), out(2) {}

    // Follows both channels of `in`; returns output channel 0 and checks channel 1 carries the same.
    std::vector<float> run(TestAudio& in, unsigned long n)
    {
        data.input = in.bus();
        data.output = out.bus();
        // The counting wrapper covers only the processBlock call, so the vector built for the
        // return value does not count against the expected zero allocations.
        EXPECT_EQ(kit.runBlockCountingAllocations(n,
                                                  [&] {
                                                      follower->processBlock(data, n, {0, 1, false});
                                                  }),
                  0u);
        // Compares the whole channel buffers, not just the first n samples, so samples beyond n
        // must agree between the channels too.
        EXPECT_EQ(out.data[0], out.data[1]);
        // Returns a copy because the next run writes into the same output buffers; callers can
        // keep results from several blocks.
        return {out.data[0].begin(), out.data[0].begin() + static_cast<long>(n)};
    }

    // Must stay declared before kit: members are initialised in declaration order, and kit's
    // constructor is given this pointer.
    std::shared_ptr<EnvelopeFollower> follower;
    BlockTestKit kit;
    TestAudio out;
    // Kept between runs, so times and gains set once by a test hold for its later blocks; run only
    // rebinds the input and output.
    EnvelopeFollowerData data;
};
} // namespace

TEST(EnvelopeFollower, SilenceWithASettledEnvelopeZeroesTheOutput)
{
    FollowerRig rig;
    // Leaves a non-zero value in the output first, so the zeros expected below must have been
    // written by the block.
    rig.out.fill(0.7f);
    TestAudio in(2);
    EXPECT_EQ(rig.run(in, 512), std::vector<float>(512, 0.0f));
    EXPECT_EQ(rig.follower->getEnvelope(), 0.0f);
}

TEST(EnvelopeFollower, OneFullScaleSampleDecaysAtTheReleaseRateToExactlyZero)
{
    FollowerRig rig;
    rig.data.release.value = 100.0f; // attack unset reads as 0: instant
    TestAudio in(2);
    // The negative sign also checks that the level is the magnitude: a sample of -1 has to give an
    // envelope of +1.
    in.data[1][0] = -1.0f; // one channel only: both outputs follow it
    std::vector<float> y = rig.run(in, kPoolBufferSize);
    in.fill(0.0f);
    // Together with the first block this gives thirteen blocks of decay. They must reach past
    // sample 20000, which is read below, and last until the envelope hits 0, where the search for
    // the first zero stops.
    for (int block = 0; block < 12; ++block)
    {
        const auto more = rig.run(in, kPoolBufferSize);
        y.insert(y.end(), more.begin(), more.end());
    }
    EXPECT_EQ(y[0], 1.0f);
    // 100 ms at 48 kHz is 4800 samples and the target is 0, so each step keeps 1 - 1/4800 of the
    // envelope, and sample k should be that factor to the power k.
    const double factor = 1.0 - 1.0 / 4800.0;
    // Dividing by the expected value makes the tolerance relative. At sample 20000 the level is
    // only about 0.0155, where an absolute tolerance of 1e-3 would be far looser.
    for (unsigned long k : {1ul, 480ul, 4800ul, 20000ul})
        EXPECT_NEAR(y[k] / std::pow(factor, static_cast<double>(k)), 1.0, 1e-3) << k;
    unsigned long zero = 0;
    while (y[zero] != 0.0f)
        ++zero;
    // One more step from the last non-zero sample would still be positive but at or under the
    // threshold. This shows that the zero comes from the cutoff and not from underflow; the factor
    // 1.0001 allows for rounding between float and double.
    EXPECT_GT(y[zero - 1] * factor, 0.0);
    EXPECT_LE(y[zero - 1] * factor, EnvelopeFollower::kZeroThreshold * 1.0001);
    // Once at 0 with silent input the envelope must stay there, so each remaining sample is
    // compared exactly.
    for (unsigned long k = zero; k < y.size(); ++k)
        ASSERT_EQ(y[k], 0.0f);
    EXPECT_EQ(rig.follower->getEnvelope(), 0.0f);
}

TEST(EnvelopeFollower, StepReachesOneMinusOneOverEAfterTheAttackTime)
{
    for (float attackMs : {1.0f, 10.0f, 50.0f})
    {
        SCOPED_TRACE(attackMs);
        FollowerRig rig;
        rig.data.attack.value = attackMs;
        rig.data.release.value = 100.0f;
        TestAudio in(2, kPoolBufferSize, 1.0f);
        const auto y = rig.run(in, kPoolBufferSize);
        // The number of samples in the attack time: 48, 480 and 2400 for the three cases. Sample 0
        // already takes one step, so y[k - 1] is the value after k steps.
        const auto k = static_cast<unsigned long>(attackMs * kRate / 1000.0f);
        const double c = 1000.0 / (attackMs * kRate);
        // The exact result of k discrete steps towards 1, hence the tight tolerance. The next
        // check uses the continuous limit of about 0.632 and needs more room: with 48 steps the
        // discrete value is about 0.636.
        EXPECT_NEAR(y[k - 1], 1.0 - std::pow(1.0 - c, static_cast<double>(k)), 1e-4);
        EXPECT_NEAR(y[k - 1], 1.0 - std::exp(-1.0), 5e-3);
    }
}

TEST(EnvelopeFollower, GainScaleAndCurveKeepTheOutputInTheUnitRange)
{
    // A scale of 3 can push the output above 1 by itself, and the noise of up to 2 with 24 dB of
    // gain, a factor of about 15.8, does so before it. The vector outlives the rigs that point
    // into it.
    std::vector<float> scale(kPoolBufferSize, 3.0f);
    for (float curve : {-0.9f, 0.0f, 0.9f})
        for (float gainDb : {-12.0f, 0.0f, 24.0f})
        {
            SCOPED_TRACE(testing::Message() << "curve " << curve << ", gain " << gainDb);
            FollowerRig rig;
            rig.data.attack.value = 1.0f;
            rig.data.release.value = 20.0f;
            rig.data.gain.isSet = true;
            rig.data.gain.value = gainDb;
            rig.data.curve.isSet = true;
            rig.data.curve.value = curve;
            rig.data.outputScale.isSet = true;
            rig.data.outputScale.buffer = scale.data();
            TestAudio in(2);
            for (std::uint32_t block = 0; block < 4; ++block)
            {
                // The block number is the noise seed, so the four blocks differ but repeat from
                // run to run. Channel 1 stays silent and the level comes from channel 0 alone.
                in.set(0, uniformNoise(kPoolBufferSize, block, -2.0f, 2.0f));
                // Both comparisons are false for a NaN, so this range check rejects NaN output as
                // well.
                for (float v : rig.run(in, kPoolBufferSize))
                    ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
            }
        }
}

TEST(EnvelopeFollower, InputGainScalesTheLevelBeforeDetection)
{
    FollowerRig rig;
    rig.data.gain.isSet = true;
    rig.data.gain.value = 6.0f;
    TestAudio in(2, kPoolBufferSize, 0.5f);
    const auto y = rig.run(in, 64);
    // 6 dB is a factor of about 1.995, giving 0.9976 from 0.5. That lies just under 1, so the
    // upper limit of the output cannot hide a wrong gain.
    EXPECT_NEAR(y[63], 0.5f * std::pow(10.0f, 6.0f / 20.0f), 1e-4f);
    EXPECT_LE(y[63], 1.0f);
}

TEST(EnvelopeFollower, ANaNSampleDoesNotStickInTheEnvelope)
{
    FollowerRig rig;
    rig.data.release.value = 10.0f;
    TestAudio in(2, kPoolBufferSize, 0.25f);
    in.data[0][3] = std::numeric_limits<float>::quiet_NaN();
    rig.run(in, 64);
    // The envelope feeds into its own next value, so a NaN that got into it would remain for all
    // later samples. The second block, filled anew without the NaN, then checks that the level is
    // tracked correctly again.
    EXPECT_TRUE(std::isfinite(rig.follower->getEnvelope()));
    in.fill(0.25f);
    const auto y = rig.run(in, 64);
    EXPECT_NEAR(y[63], 0.25f, 1e-6f);
}

// The same bus serves as input and output, so this case runs the follower in place. The cast is
// valid because the factory beside it creates an EnvelopeFollower.
VELTO_EXTREME_INPUT_CASE({"EnvelopeFollower", [] { return std::make_shared<EnvelopeFollower>(); },
                          [](ProcessBlock& block, BlockBus& bus, unsigned long n)
                          {
                              EnvelopeFollowerData data;
                              data.input = bus;
                              data.output = bus;
                              data.attack.value = 5.0f;
                              data.release.value = 100.0f;
                              data.gain.isSet = true;
                              data.gain.value = 6.0f;
                              data.curve.isSet = true;
                              data.curve.value = 0.5f;
                              static_cast<EnvelopeFollower&>(block).processBlock(data, n, {0, 1, false});
                          }});

// The smoothing follows its step rule sample by sample: towards the peak at the attack rate while below
// it, at the release rate while above, to exactly 0 under the threshold; with constant times and with
// times per sample, over several blocks.
TEST(EnvelopeFollower, SmoothingStepsByTheAttackOrReleaseRateOfEachSample)
{
    const unsigned long n = 256;
    // Share of the remaining distance covered per sample: 2 ms is 96 samples, so 1/96. Times are
    // floored at 0.01 ms, which avoids a division by zero, and the rate is capped at 1 so that a
    // step cannot overshoot the peak.
    auto rateOf = [](float ms) { return std::min(1.0f, 1000.0f / (std::max(ms, 0.01f) * kRate)); };
    struct Case
    {
        const char* name;
        std::vector<float> attack, release; // ms per sample; one value: a constant
    };
    std::vector<float> attackRamp(n), releaseRamp(n);
    for (unsigned long k = 0; k < n; ++k)
    {
        attackRamp[k] = 0.5f + 0.1f * static_cast<float>(k);
        releaseRamp[k] = 300.0f - static_cast<float>(k);
    }
    const Case cases[] = {{"constant times", {2.0f}, {40.0f}},
                          {"instant attack", {0.0f}, {5.0f}},
                          {"times per sample", attackRamp, releaseRamp}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FollowerRig rig;
        auto bindTime = [](const std::vector<float>& t)
        { return t.size() == 1 ? TestParameter::constant(t[0]) : TestParameter::shared(t); };
        auto attack = bindTime(c.attack), release = bindTime(c.release);
        attack.bind(rig.data.attack);
        release.bind(rig.data.release);
        // The model's own envelope, carried across the three blocks just as the follower carries
        // its state; resetting it per block would break the comparison from the second block on.
        float s = 0.0f;
        for (unsigned seed : {4u, 5u, 6u})
        {
            // Bursts and gaps, so the envelope rises, falls and reaches 0.
            TestAudio in(2);
            const auto noise = uniformNoise(n, seed, -1.0f, 1.0f);
            for (unsigned long k = 0; k < n; ++k)
            {
                // Alternates 64 samples of burst with 64 of gap. The gaps keep 1% of the noise in
                // the first two blocks and are fully silent in the last.
                const float gate = (k / 64) % 2 == 0 ? 1.0f : (seed == 6 ? 0.0f : 0.01f);
                in.data[0][k] = noise[k] * gate;
                // Half as loud, inverted and shifted by 7 samples against channel 0, so the peak
                // comes now from one channel and now from the other.
                in.data[1][k] = -0.5f * noise[(k + 7) % n] * gate;
            }
            const auto y = rig.run(in, n);
            for (unsigned long k = 0; k < n; ++k)
            {
                const float peak = std::max(std::fabs(in.data[0][k]), std::fabs(in.data[1][k]));
                const float at = c.attack.size() == 1 ? c.attack[0] : c.attack[k];
                const float rt = c.release.size() == 1 ? c.release[0] : c.release[k];
                const float d = peak - s;
                // From s = 0, a peak of 0.96 with a 2 ms attack adds 0.96/96 and gives 0.01. If
                // the peak then drops to 0, d is negative and a 40 ms release takes away 1/1920 of
                // that.
                s += d * (d > 0.0f ? (at == 0.0f ? 1.0f : rateOf(at)) : rateOf(rt));
                if (std::fabs(s) <= EnvelopeFollower::kZeroThreshold) s = 0.0f;
                // The limit of 1 applies to the compared output only; s itself goes into the next
                // step unclipped.
                ASSERT_FLOAT_EQ(y[k], std::min(s, 1.0f)) << "block " << seed << " sample " << k;
            }
        }
        EXPECT_FLOAT_EQ(rig.follower->getEnvelope(), s);
    }
}

// A gain shared by the channels, constant or per sample, follows what the same gain given per channel
// follows, to the bit: scaling the peak once is scaling every channel.
TEST(EnvelopeFollower, ASharedGainFollowsAsTheSameGainPerChannel)
{
    const unsigned long n = 128;
    std::vector<float> sweep(n);
    for (unsigned long k = 0; k < n; ++k)
        sweep[k] = -24.0f + 48.0f * static_cast<float>(k) / n;
    for (const auto& gain : {std::vector<float>(n, 7.5f), std::vector<float>(n, -13.0f), sweep})
    {
        FollowerRig shared, perChannel;
        // Equal ends mark the two flat gains, which are bound as constants. The sweep runs from
        // -24 to 23.625 dB and is bound per sample; a new curve that returns to its starting value
        // would wrongly count as flat here.
        auto sharedGain = gain.front() == gain.back() ? TestParameter::constant(gain[0]) : TestParameter::shared(gain);
        auto ownGain = TestParameter::perChannel({gain, gain});
        sharedGain.bind(shared.data.gain);
        ownGain.bind(perChannel.data.gain);
        for (auto* rig : {&shared, &perChannel})
        {
            rig->data.attack.value = 0.5f;
            rig->data.release.value = 30.0f;
        }
        TestAudio in(2);
        for (std::uint32_t block = 0; block < 3; ++block)
        {
            in.set(0, uniformNoise(n, block, -0.8f, 0.8f));
            in.set(1, uniformNoise(n, block + 10, -0.3f, 0.3f));
            // Each rig keeps its own envelope over the three blocks, so a difference in an early
            // block would also carry into the later ones.
            ASSERT_EQ(shared.run(in, n), perChannel.run(in, n)) << "gain from " << gain.front() << " dB, block " << block;
        }
    }
}

// Per-channel gains that part ways inside the block each scale their own channel: the peak is the louder
// channel after its own gain, also where the gains agreed on the samples before.
TEST(EnvelopeFollower, PerChannelGainsThatDifferScaleTheirOwnChannel)
{
    const unsigned long n = 64, split = 40;
    struct Case
    {
        unsigned long quieted; // the channel whose gain drops to -40 dB from `split` on
        float before, after;   // the expected level
    };
    // Channel 0 holds 0.1, channel 1 0.5 (alternating signs); instant attack and release.
    for (const Case& c : {Case{1, 0.5f, 0.1f}, Case{0, 0.5f, 0.5f}})
    {
        std::vector<float> level(n, 0.0f), dropped(n, 0.0f);
        for (unsigned long k = split; k < n; ++k)
            dropped[k] = -40.0f;
        FollowerRig rig;
        auto gains = TestParameter::perChannel(c.quieted == 0 ? std::vector<std::vector<float>>{dropped, level}
                                                              : std::vector<std::vector<float>>{level, dropped});
        gains.bind(rig.data.gain);
        TestAudio in(2);
        for (unsigned long k = 0; k < n; ++k)
        {
            in.data[0][k] = k % 2 == 0 ? 0.1f : -0.1f;
            in.data[1][k] = k % 2 == 0 ? -0.5f : 0.5f;
        }
        const auto y = rig.run(in, n);
        for (unsigned long k = 0; k < n; ++k)
            ASSERT_NEAR(y[k], k < split ? c.before : c.after, 1e-5f) << "quieted channel " << c.quieted << ", sample " << k;
    }
}

// On every instruction set, the follower plays the scalar steps of its rule to the bit: the peak over the
// channels (a NaN reads as 0), the rates from the times as the block works them out, the reference's
// smoothing loop and the clip to [0, 1], both channels alike. Rises and falls inside a block, a fall to
// exactly 0 and silence after it, NaN samples, times that change between blocks and per sample, held times
// across a change of sample rate, blocks of odd lengths, stereo and mono.
TEST(EnvelopeFollower, PlaysTheScalarStepsToTheBitOnEveryInstructionSet)
{
    namespace Ref = Korvel::DSP::VecReference;
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // The order of the operands matters: a comparison with NaN is false, so the first line picks
    // low. Written as x < low ? low : x it would let the NaN through.
    const auto clipped = [](float x, float low, float high)
    {
        const float y = x > low ? x : low; // NaN becomes low
        return y < high ? y : high;
    };
    // One call of processBlock: its length, an input computed from channel and sample index, and
    // its times. Lists with more than one time are indexed by sample and need at least n entries.
    struct Block
    {
        unsigned long n;
        std::function<float(unsigned long c, unsigned long k)> input;
        std::vector<float> attack, release; // ms; one value: a constant
        float sampleRate = kRate;           // prepared anew where it changes
    };
    struct Case
    {
        const char* name;
        unsigned long channels;
        std::vector<Block> blocks;
    };
    const auto noise = uniformNoise(4096, 9, -1.0f, 1.0f);
    // 20 loud samples, then 30 quiet ones. A period of 50 is no multiple of a power-of-two vector
    // width above 2, so the changes of level fall on varying positions within a vector.
    const auto loudThenQuiet = [&](unsigned long c, unsigned long k)
    { return noise[(k + 101 * c) % noise.size()] * (k % 50 < 20 ? 0.9f : 0.003f); };
    const auto silence = [](unsigned long, unsigned long) { return 0.0f; };
    std::vector<float> attackRamp(96), releaseRamp(96);
    for (unsigned long k = 0; k < 96; ++k)
    {
        attackRamp[k] = 0.02f + 0.05f * static_cast<float>(k);
        releaseRamp[k] = 80.0f - 0.8f * static_cast<float>(k);
    }
    // The blocks of a case run in order on one follower, each starting from the envelope the last
    // one left. Lengths such as 7, 13, 33 and 515 leave a remainder after whole vectors.
    const Case cases[] = {
        {"rises and falls inside blocks",
         2,
         {{64, loudThenQuiet, {1.0f}, {30.0f}},
          {64, loudThenQuiet, {1.0f}, {30.0f}},
          {13, loudThenQuiet, {1.0f}, {30.0f}},
          {515, loudThenQuiet, {1.0f}, {30.0f}}}},
        {"a fall to 0, then silence",
         2,
         {{64, loudThenQuiet, {0.0f}, {0.05f}},
          {64, silence, {0.0f}, {0.05f}},
          {64, silence, {0.0f}, {0.05f}},
          {7, loudThenQuiet, {0.0f}, {0.05f}}}},
        {"NaN samples",
         2,
         {{64,
           [&](unsigned long c, unsigned long k)
           { return (c == 1 && k % 9 == 4) || k == 40 ? kNaN : loudThenQuiet(c, k); },
           {2.0f},
           {10.0f}},
          {64,
           [&](unsigned long c, unsigned long k) { return c == 0 ? kNaN : loudThenQuiet(c, k); },
           {2.0f},
           {10.0f}},
          {64, loudThenQuiet, {2.0f}, {10.0f}}}},
        {"times that change",
         2,
         {{64, loudThenQuiet, {5.0f}, {50.0f}},
          {96, loudThenQuiet, attackRamp, releaseRamp},
          {64, loudThenQuiet, {0.3f}, {200.0f}},
          {96, loudThenQuiet, {0.0f}, releaseRamp},
          {64, loudThenQuiet, {0.3f}, {0.01f}}}},
        {"mono",
         1,
         {{64, loudThenQuiet, {1.0f}, {30.0f}},
          {96, [&](unsigned long c, unsigned long k) { return k == 3 ? kNaN : loudThenQuiet(c, k); },
           attackRamp, releaseRamp},
          {64, silence, {1.0f}, {0.05f}},
          {33, loudThenQuiet, {1.0f}, {30.0f}}}},
        {"held times across a change of sample rate",
         2,
         {{64, loudThenQuiet, {1.0f}, {30.0f}},
          {64, loudThenQuiet, {1.0f}, {30.0f}, 96000.0f},
          {64, loudThenQuiet, {1.0f}, {30.0f}},
          {64, loudThenQuiet, {0.0f}, {0.01f}, 44100.0f}}},
    };
    // For a constant time. Zero is taken as instant before the floor is applied; otherwise 30 ms
    // gives 1/1440 at 48 kHz and 1/2880 at 96 kHz, so a held time needs a new rate when the sample
    // rate changes.
    const auto rateOf = [](float ms, float sampleRate)
    {
        if (ms == 0.0f) return 1.0f;
        return std::min(1.0f, 1000.0f / (std::max(ms, 0.01f) * sampleRate));
    };
    // A time per sample: clip to [0.01, max], times the rate, 1000 over it, clip to [0, 1].
    const auto rateOfSample = [&](float ms, float sampleRate)
    {
        const float samples = clipped(ms, 0.01f, std::numeric_limits<float>::max()) * sampleRate;
        return clipped(1000.0f / samples, 0.0f, 1.0f);
    };
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets())
    {
        // Limits dispatch to this one target before the follower is created, so its whole life is
        // spent on the instruction set under test.
        hwy::SetSupportedTargetsForTest(target);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(hwy::TargetName(target)) + " " + c.name);
            auto follower = std::make_shared<EnvelopeFollower>();
            BlockTestKit kit(follower, c.channels, kRate);
            float state = 0.0f, sampleRate = kRate;
            for (std::size_t b = 0; b < c.blocks.size(); ++b)
            {
                const Block& block = c.blocks[b];
                const unsigned long n = block.n;
                if (block.sampleRate != sampleRate)
                {
                    // The model's state is not reset here, so the follower is expected to keep its
                    // envelope through a new prepare and only change its rates.
                    sampleRate = block.sampleRate;
                    kit.prepare(c.channels, sampleRate);
                }
                TestAudio in(c.channels), out(c.channels, kPoolBufferSize, 0.7f);
                for (unsigned long ch = 0; ch < c.channels; ++ch)
                    for (unsigned long k = 0; k < n; ++k)
                        in.data[ch][k] = block.input(ch, k);
                auto bindTime = [](const std::vector<float>& t)
                { return t.size() == 1 ? TestParameter::constant(t[0]) : TestParameter::shared(t); };
                auto attack = bindTime(block.attack), release = bindTime(block.release);
                EnvelopeFollowerData data;
                data.input = in.bus();
                data.output = out.bus();
                attack.bind(data.attack);
                release.bind(data.release);
                // The end of the range is inclusive: stereo is 0 to 1 and mono 0 to 0.
                const Range<unsigned long> channels{0, c.channels - 1, false};
                EXPECT_EQ(
                    kit.runBlockCountingAllocations(n, [&] { follower->processBlock(data, n, channels); }),
                    0u);

                std::vector<float> e(n), rise(n), fall(n);
                for (unsigned long k = 0; k < n; ++k)
                {
                    float peak = std::fabs(in.data[0][k]);
                    if (c.channels == 2)
                    {
                        const float other = std::fabs(in.data[1][k]);
                        // The operand order decides how NaN behaves. A NaN in channel 0 loses to
                        // channel 1's value, while a NaN in channel 1 is taken as the peak and
                        // becomes 0 in the clip below, even when channel 0 is loud.
                        peak = peak > other ? peak : other;
                    }
                    e[k] = clipped(peak, 0.0f, std::numeric_limits<float>::max());
                    rise[k] = block.attack.size() == 1 ? rateOf(block.attack[0], sampleRate)
                                                       : rateOfSample(block.attack[k], sampleRate);
                    fall[k] = block.release.size() == 1 ? rateOf(block.release[0], sampleRate)
                                                        : rateOfSample(block.release[k], sampleRate);
                }
                // Constant times were spread to one rate per sample above, so one call covers both
                // kinds. The array e goes in holding the peaks and is read afterwards as the
                // envelope; the returned value starts the next block.
                state = Ref::followEnvelope(e.data(), rise.data(), 1, fall.data(), 1,
                                            EnvelopeFollower::kZeroThreshold, state, n);
                for (unsigned long ch = 0; ch < c.channels; ++ch)
                    for (unsigned long k = 0; k < n; ++k)
                    {
                        const float want = clipped(e[k], 0.0f, 1.0f);
                        // Comparing bit patterns is stricter than comparing floats: it tells -0
                        // from +0, which compare equal as numbers.
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(out.data[ch][k]),
                                  std::bit_cast<std::uint32_t>(want))
                            << "block " << b << " channel " << ch << " sample " << k << ": "
                            << out.data[ch][k] << " against " << want;
                    }
                ASSERT_EQ(std::bit_cast<std::uint32_t>(follower->getEnvelope()),
                          std::bit_cast<std::uint32_t>(state))
                    << "block " << b;
            }
            EXPECT_EQ(kit.overBorrows(), 0ul);
        }
    }
    // Passing 0 lifts the restriction, so tests that run later in the process choose their target
    // from the detected CPU again.
    hwy::SetSupportedTargetsForTest(0);
}
