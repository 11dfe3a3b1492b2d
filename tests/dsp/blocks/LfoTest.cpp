/*
 * Drives the Lfo block one audio block at a time and checks its output samples or its phasor
 * position against values worked out by hand, or against a second Lfo fed the same settings
 * another way. LfoRig holds the block, the kit that runs it and a two-channel output, so phase and
 * filter state carry over from one run to the next, while the inputs are built afresh for each
 * block. Tests that need exact wave shapes turn the low-pass off. Comparisons between two rigs
 * demand equal samples, so both must see the same block lengths in the same order. The last two
 * cases hand the block to a shared harness that supplies the bus.
 */
#include "dsp/blocks/Lfo.h"

#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
// One Lfo with its own output. The phase runs on between calls to run, so a test that needs to
// start at phase 0 builds a new rig.
struct LfoRig
{
    explicit LfoRig(unsigned type = Oscillator::RisingSaw, bool lowPass = true)
        : lfo(std::make_shared<Lfo>()), kit(lfo), audio(2)
    {
        lfo->lowPassEnabled = lowPass;
        lfo->getOscillator().setType(type);
    }

    // One block; `bind` connects the inputs.
    template <typename Bind> void run(unsigned long n, Bind&& bind)
    {
        // The inputs start from their defaults in every block: what `bind` leaves alone is not
        // remembered from the block before. The bus is set first, so `bind` sees it.
        LfoData data;
        data.bus = audio.bus();
        bind(data);
        // The range names the first and the last channel, both included: {0, 1} is two channels,
        // and a single channel is {0, 0}.
        kit.runBlock(n, [&] { lfo->processBlock(data, n, {0, 1}); });
    }

    // Runs `blocks` blocks of n samples at a constant free rate and collects both channels.
    std::vector<std::vector<float>> collect(int blocks, unsigned long n, float rate)
    {
        std::vector<std::vector<float>> out(2);
        for (int b = 0; b < blocks; ++b)
        {
            // Each run writes over the same audio buffers, so the samples are appended to `out`
            // before the next block. As the phase carries over, the joined blocks form one
            // continuous signal.
            run(n, [&](LfoData& d) { d.freeRate.value = rate; });
            for (unsigned long c : {0ul, 1ul})
                out[c].insert(out[c].end(), audio.channel(c), audio.channel(c) + n);
        }
        return out;
    }

    // Members are initialised in this order, and the kit is built from `lfo`, so `lfo` has to stay
    // ahead of it.
    std::shared_ptr<Lfo> lfo;
    BlockTestKit kit;
    TestAudio audio;
};

// Indices of the first sample at or above zero after a negative one. For -0.1, 0.0, 0.1 that is
// index 1, once. A signal that begins at zero or above gives no crossing at index 0, and a saw's
// drop from 1 to -1 is not counted.
std::vector<unsigned long> upwardCrossings(const std::vector<float>& x)
{
    std::vector<unsigned long> at;
    for (unsigned long i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) at.push_back(i);
    return at;
}
} // namespace

TEST(Lfo, FreeSawAtOneHertzHasAPeriodOf48000Samples)
{
    LfoRig rig;
    // 36 * 4096 = 147456 samples. A rising saw passes zero in mid-cycle, near 24000, 72000 and
    // 120000; the next crossing, near 168000, lies past the end, hence exactly three.
    const auto out = rig.collect(36, 4096, 1.0f); // a little over three seconds
    const auto at = upwardCrossings(out[0]);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(static_cast<double>(at[1] - at[0]), 48000.0, 1.0);
    EXPECT_NEAR(static_cast<double>(at[2] - at[1]), 48000.0, 1.0);
    for (float y : out[0])
        ASSERT_LE(std::fabs(y), 1.0f);
    EXPECT_EQ(out[0], out[1]) << "without a spread both channels are the same";
}

TEST(Lfo, SyncedRateFollowsTheTempoAndTripletsCanBeExcluded)
{
    // The rates fit 120 bpm, where a note value v gives 0.5 / v Hz: 1/4 gives 2 Hz. Without
    // triplets 1/3 plays as 1/4 (2 Hz) and 1/6 as 1/8 (4 Hz), while 5/16 and 3/16 are kept as they
    // are.
    const struct
    {
        float syncValue;
        bool triplets;
        double expectedHz;
    } rows[] = {
        {1.0f / 4.0f, true, 2.0},         {1.0f / 2.0f, true, 1.0},      {1.0f / 3.0f, true, 1.5},
        {1.0f / 3.0f, false, 2.0},        {1.0f / 6.0f, false, 4.0},     {5.0f / 16.0f, false, 1.6},
        {3.0f / 16.0f, false, 8.0 / 3.0}, {1.0f / 256.0f, false, 128.0},
    };
    for (const auto& r : rows)
    {
        // A new rig for each row, since the expected phase counts from 0.
        LfoRig rig;
        rig.lfo->syncMode = 1;
        rig.lfo->tripletsAllowed = r.triplets;
        rig.run(4000, [&](LfoData& d) { d.syncRate.value = r.syncValue; });
        // The phasor keeps only the fraction of a cycle, so whole cycles are dropped: 2 Hz gives
        // 0.1667 after 4000 samples, and 128 Hz gives 10.667, which leaves 0.667.
        const double expected = std::fmod(r.expectedHz * 4000.0 / 48000.0, 1.0);
        // A float running sum over ten cycles loses a few ten-thousandths.
        EXPECT_NEAR(rig.lfo->getPhasor().getPhase(0), expected, 1e-3)
            << r.syncValue << (r.triplets ? " with" : " without") << " triplets";
    }
    // The tempo comes from the musical context.
    LfoRig fast;
    fast.lfo->syncMode = 1;
    // 90 bpm is 1.5 quarter notes a second, so a value of 0.25 runs at 1.5 Hz and reaches phase
    // 0.125 after 4000 samples.
    fast.kit.context.bpm = 90.0;
    fast.run(4000, [](LfoData& d) { d.syncRate.value = 0.25f; });
    EXPECT_NEAR(fast.lfo->getPhasor().getPhase(0), 1.5 * 4000.0 / 48000.0, 1e-4);
}

TEST(Lfo, SpreadPutsTheChannelsApart)
{
    // With the low-pass on, the samples would no longer be the plain 2 * phase - 1 that the checks
    // below rely on.
    LfoRig rig(Oscillator::RisingSaw, false);
    rig.run(256,
            [](LfoData& d)
            {
                d.freeRate.value = 10.0f;
                d.phase.value = 0.5f;
                d.phase.isSet = true;
            });
    // Left at -0.25 cycle, right at +0.25: half a cycle apart, so the saws differ by 1 (mod 2).
    for (unsigned long i = 0; i < 256; ++i)
    {
        const float left = rig.audio.channel(0)[i], right = rig.audio.channel(1)[i];
        // The raw difference is +1 or -1, depending on which channel has wrapped. Adding 2 keeps
        // the fmod argument positive, and both cases come out as 1: 3 mod 2 and 1 mod 2.
        const float gap = std::fmod(right - left + 2.0f, 2.0f);
        ASSERT_NEAR(gap, 1.0f, 1e-5) << i;
    }
    // At sample 0 the phase has not advanced yet. Left at -0.25 wraps to 0.75 and gives 0.5; right
    // at 0.25 gives -0.5.
    EXPECT_NEAR(rig.audio.channel(0)[0], 2.0f * 0.75f - 1.0f, 1e-6);
    EXPECT_NEAR(rig.audio.channel(1)[0], 2.0f * 0.25f - 1.0f, 1e-6);
}

TEST(Lfo, CosineAndTriangleStartAtZeroRising)
{
    for (unsigned type : {unsigned(Oscillator::Cosine), unsigned(Oscillator::Triangle)})
    {
        LfoRig rig(type, false);
        // The starting point of a shape comes from the oscillator's offset table, and the test
        // hands that offset to the phasor itself. `at` throws if the table has no entry for the
        // type.
        rig.lfo->getPhasor().setFixedOffset(rig.lfo->getOscillator().getPhaseOffsets().at(type));
        // A quarter of the 48-sample cycle is 12 samples, so 13 are needed to reach the peak at
        // index 12.
        rig.run(13, [](LfoData& d) { d.freeRate.value = 1000.0f; }); // 48 samples per cycle
        EXPECT_NEAR(rig.audio.channel(0)[0], 0.0f, 1e-6) << type;
        EXPECT_GT(rig.audio.channel(0)[1], 0.0f) << type << ": rising";
        EXPECT_NEAR(rig.audio.channel(0)[12], 1.0f, 1e-5) << type << ": peak a quarter cycle in";
    }
}

TEST(Lfo, RandomLevelsChangeOnlyAtWraps)
{
    // The low-pass would smear each step over several samples and so show changes between wraps.
    LfoRig rig(Oscillator::RisingSaw, false);
    rig.lfo->randomMode = Lfo::Random;
    // 48000 / 93.75 = 512, so a cycle takes two blocks. The 2048 samples hold wraps at 512, 1024
    // and 1536, and a new level must show on the very first sample of its cycle. Block boundaries
    // in mid-cycle must not draw a new level.
    const auto out = rig.collect(8, 256, 93.75f); // a wrap every 512 samples
    int changes = 0;
    for (unsigned long i = 1; i < out[0].size(); ++i)
        if (out[0][i] != out[0][i - 1])
        {
            ++changes;
            EXPECT_EQ(i % 512, 0u) << "changed at " << i;
        }
    EXPECT_GE(changes, 2);
    EXPECT_EQ(out[0], out[1]);
}

TEST(Lfo, SquareStaysInsideTheRangeAfterSmoothingAndTheLowPass)
{
    for (float smooth : {0.0f, 5.0f})
    {
        LfoRig rig(Oscillator::Square);
        float peak = 0.0f;
        for (int b = 0; b < 20; ++b)
        {
            // 20 blocks of 512 samples are about eight and a half cycles of 1200 samples, enough
            // for several jumps in both directions.
            rig.run(512,
                    [&](LfoData& d)
                    {
                        d.freeRate.value = 40.0f;
                        d.smooth.value = smooth;
                        d.smooth.isSet = true;
                    });
            for (unsigned long i = 0; i < 512; ++i)
            {
                ASSERT_LE(std::fabs(rig.audio.channel(0)[i]), 1.0f) << "smooth " << smooth;
                peak = std::max(peak, rig.audio.channel(0)[i]);
            }
        }
        // Exactly 1 shows that the clip was reached. With 5 ms, a half cycle lasts 12.5 ms, and a
        // first-order approach to 1 gets to about 0.92 from 0 and about 0.84 from -1, so the peak
        // stays under 0.95.
        if (smooth == 0.0f)
            EXPECT_EQ(peak, 1.0f) << "the low-pass overshoot is clipped";
        else
            EXPECT_LT(peak, 0.95f) << "smoothed: half a 40 Hz cycle is 2.5 time constants";
    }
}

TEST(Lfo, ZeroSmoothingDepthAndOffset)
{
    LfoRig plain(Oscillator::RisingSaw, false), zero(Oscillator::RisingSaw, false),
        scaled(Oscillator::RisingSaw, false);
    auto bind = [](LfoData& d) { d.freeRate.value = 3.0f; };
    plain.run(512, bind);
    zero.run(512,
             [&](LfoData& d)
             {
                 bind(d);
                 d.smooth.isSet = true; // a constant 0 ms
             });
    scaled.run(512,
               [&](LfoData& d)
               {
                   bind(d);
                   d.depth.value = 0.5f;
                   d.depth.isSet = true;
                   d.offset.value = 0.25f;
                   d.offset.isSet = true;
               });
    for (unsigned long i = 0; i < 512; ++i)
    {
        // A smoothing time that is set but 0 must change no bit, hence the exact comparison. Depth
        // is applied before the offset: the saw's first sample, -1, becomes -1 * 0.5 + 0.25 =
        // -0.25. The other order would give -0.375.
        ASSERT_EQ(zero.audio.channel(0)[i], plain.audio.channel(0)[i]);
        ASSERT_NEAR(scaled.audio.channel(0)[i],
                    std::clamp(plain.audio.channel(0)[i] * 0.5f + 0.25f, -1.0f, 1.0f), 1e-6);
    }
    // The counts are unsigned, so a sum of 0 means none of the three rigs borrowed too much.
    EXPECT_EQ(plain.kit.overBorrows() + zero.kit.overBorrows() + scaled.kit.overBorrows(), 0u);
}

VELTO_EXTREME_INPUT_CASE({"Lfo",
                          []
                          {
                              auto lfo = std::make_shared<Lfo>();
                              lfo->getOscillator().setType(Oscillator::Triangle);
                              return lfo;
                          },
                          [](ProcessBlock& b, BlockBus& bus, unsigned long n)
                          {
                              // The input drives the free rate, the spread and the smoothing time, and is
                              // overwritten by the output.
                              LfoData data;
                              data.bus = bus;
                              // The rate is read from the same buffers the output goes to, so a
                              // rate sample has to be used before the output replaces it.
                              data.freeRate.channelBuffers = bus.channelBuffers;
                              data.freeRate.isSet = true;
                              data.smooth.value = 20.0f;
                              data.smooth.isSet = true;
                              data.phase.value = 0.3f;
                              data.phase.isSet = true;
                              // The cast holds because the factory above returns an Lfo.
                              static_cast<Lfo&>(b).processBlock(data, n, {0, 1});
                          }});
VELTO_EXTREME_INPUT_CASE({"Lfo random synced",
                          []
                          {
                              auto lfo = std::make_shared<Lfo>();
                              lfo->randomMode = Lfo::Random;
                              lfo->syncMode = 1;
                              lfo->tripletsAllowed = false;
                              return lfo;
                          },
                          [](ProcessBlock& b, BlockBus& bus, unsigned long n)
                          {
                              LfoData data;
                              data.bus = bus;
                              // The bus samples stand in as note values here, so they pass through
                              // the tempo sync and its triplet exclusion before they set the pace
                              // of the random levels.
                              data.syncRate.channelBuffers = bus.channelBuffers;
                              data.syncRate.isSet = true;
                              static_cast<Lfo&>(b).processBlock(data, n, {0, 1});
                          }});

// A constant spread plays what the same spread given per sample plays, to the bit, through the shapes and
// the low-pass; one that shifts both channels alike (none, or whole cycles) leaves them equal.
TEST(Lfo, ConstantSpreadPlaysAsTheSameSpreadPerSample)
{
    const unsigned long n = 200;
    for (const unsigned type : {Oscillator::Cosine, Oscillator::Triangle, Oscillator::Square})
        for (const float spread : {0.0f, 0.5f, 2.0f, -0.3f})
        {
            SCOPED_TRACE("shape " + std::to_string(type) + " spread " + std::to_string(spread));
            LfoRig constant(type), perSample(type);
            const std::vector<float> spreadSamples(n, spread);
            // Several blocks, so that the state each path leaves behind is compared too, not only
            // its first output.
            for (int block = 0; block < 3; ++block)
            {
                auto bind = [&](bool asBuffer)
                {
                    // `asBuffer` is captured by copy because it is a parameter of `bind` and is
                    // gone once `bind` returns; what is captured by reference outlives the run.
                    return [&, asBuffer](LfoData& d)
                    {
                        d.freeRate.value = 37.0f;
                        d.freeRate.isSet = true;
                        d.phase.value = spread;
                        // A null buffer makes the constant value count. The cast is needed because
                        // the input holds a non-const pointer; the vector serves all three blocks
                        // and must not be written to.
                        d.phase.buffer = asBuffer ? const_cast<float*>(spreadSamples.data()) : nullptr;
                        d.phase.isSet = true;
                        d.timeOffset.value = 0.0f;
                        d.timeOffset.isSet = true;
                    };
                };
                constant.run(n, bind(false));
                perSample.run(n, bind(true));
                for (unsigned long c : {0ul, 1ul})
                    for (unsigned long i = 0; i < n; ++i)
                        ASSERT_EQ(constant.audio.channel(c)[i], perSample.audio.channel(c)[i])
                            << "block " << block << " channel " << c << " at " << i;
                // The channels are moved by half the spread each way, so 2 shifts them by -1 and
                // +1 whole cycles, which is the same phase again. The values are the literals from
                // the loop, so comparing with == is exact.
                if (spread == 0.0f || spread == 2.0f)
                    for (unsigned long i = 0; i < n; ++i)
                        ASSERT_EQ(constant.audio.channel(0)[i], constant.audio.channel(1)[i]) << i;
            }
        }
}

// Smoothing held at 0 ms passes the blocks on; when smoothing starts it starts from where the signal was, exactly
// as after blocks that passed a buffer of 0 ms through the smoother: a square with jumps, smoothing off for a few
// blocks of odd lengths (one of them a single channel's bus), then on, then off and on again.
TEST(Lfo, HeldZeroSmoothingThenSmoothingPlaysAsAZeroBufferDid)
{
    LfoRig held(Oscillator::Square), buffered(Oscillator::Square);
    const std::vector<float> zeros(kPoolBufferSize, 0.0f);
    // The single-sample block just before the 3 ms one checks that even one sample at 0 ms leaves
    // the right starting point for the smoothing.
    const struct
    {
        unsigned long n;
        float smooth; // ms
        bool oneChannel;
    } blocks[] = {{37, 0.0f, false}, {64, 0.0f, true}, {511, 0.0f, false}, {100, 20.0f, false},
                  {77, 0.0f, false}, {1, 0.0f, false},  {300, 3.0f, false}};
    std::vector<float> single(kPoolBufferSize), singleBuffered(kPoolBufferSize);
    for (const auto& b : blocks)
    {
        for (LfoRig* rig : {&held, &buffered})
        {
            LfoData data;
            data.bus = rig->audio.bus();
            if (b.oneChannel)
            {
                // An empty bus first, so that the two-channel pointers are gone and only the
                // single buffer is left.
                data.bus = BlockBus{};
                data.bus.buffer = rig == &held ? single.data() : singleBuffered.data();
            }
            data.freeRate.value = 180.0f;
            data.smooth.isSet = true;
            data.smooth.value = b.smooth;
            // Only the 0 ms blocks differ between the rigs. Blocks with real smoothing get the
            // same constant in both, so a difference there can only come from the state the 0 ms
            // blocks left.
            if (rig == &buffered && b.smooth == 0.0f) data.smooth.buffer = const_cast<float*>(zeros.data());
            rig->kit.runBlock(b.n, [&] { rig->lfo->processBlock(data, b.n, b.oneChannel ? Range<unsigned long>{0, 0}
                                                                                         : Range<unsigned long>{0, 1}); });
        }
        if (b.oneChannel)
            ASSERT_EQ(std::vector<float>(single.begin(), single.begin() + static_cast<long>(b.n)),
                      std::vector<float>(singleBuffered.begin(), singleBuffered.begin() + static_cast<long>(b.n)));
        else
            for (unsigned long c : {0ul, 1ul})
                ASSERT_EQ(std::vector<float>(held.audio.channel(c), held.audio.channel(c) + b.n),
                          std::vector<float>(buffered.audio.channel(c), buffered.audio.channel(c) + b.n))
                    << b.n << " samples at " << b.smooth << " ms, channel " << c;
    }
}

// An output mapped to 0 .. 1 (as a modulator maps it) is the clipped output of the same LFO unmapped, times 0.5
// plus 0.5, to the bit: where the settled low-pass maps it in its own pass and where the LFO maps it after other
// steps (depth, no low-pass). Nothing is allocated from the second block on.
TEST(Lfo, MappedOutputIsTheClippedOutputMappedToTheBit)
{
    const struct
    {
        unsigned type;
        float spread; // cycles; 0 leaves both channels alike
        float smooth; // ms; negative: unset
        bool depth;
        bool lowPass;
    } cases[] = {{Oscillator::Cosine, 0.0f, -1.0f, false, true},   {Oscillator::Cosine, 0.3f, 0.0f, false, true},
                 {Oscillator::Triangle, 0.25f, 5.0f, false, true}, {Oscillator::Square, 0.0f, 0.0f, false, true},
                 {Oscillator::Square, 0.1f, -1.0f, true, true},    {Oscillator::RisingSaw, 0.0f, -1.0f, false, false}};
    // 512 follows shorter blocks, so whatever the first block of 64 sets up must also do for
    // longer ones without allocating.
    const unsigned long sizes[] = {64, 37, 512, 3, 64};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("shape " + std::to_string(c.type) + " spread " + std::to_string(c.spread) + " smooth " +
                     std::to_string(c.smooth) + (c.depth ? " depth" : "") + (c.lowPass ? "" : " no low-pass"));
        LfoRig mapped(c.type, c.lowPass), plain(c.type, c.lowPass);
        // Maps -1 to 0 and 1 to 1; an unmapped -0.5 becomes 0.25.
        mapped.lfo->outputScale = 0.5f;
        mapped.lfo->outputOffset = 0.5f;
        bool first = true;
        for (const unsigned long n : sizes)
        {
            for (LfoRig* rig : {&mapped, &plain})
            {
                LfoData data;
                data.bus = rig->audio.bus();
                data.freeRate.value = 23.0f;
                data.phase.value = c.spread;
                data.phase.isSet = true;
                data.smooth.value = c.smooth;
                data.smooth.isSet = c.smooth >= 0.0f;
                data.depth.value = 0.8f;
                data.depth.isSet = c.depth;
                const std::size_t allocations = rig->kit.runBlockCountingAllocations(
                    n, [&] { rig->lfo->processBlock(data, n, {0, 1}); });
                // The first block may allocate while the Lfo sets itself up, so counting starts
                // with the second.
                if (!first) EXPECT_EQ(allocations, 0u) << n << " samples";
            }
            first = false;
            for (unsigned long ch : {0ul, 1ul})
                for (unsigned long i = 0; i < n; ++i)
                {
                    // `plain` is already clipped, so clipping has to come before the mapping.
                    // Multiplying and then adding in float is part of the expectation, as another
                    // order could round differently.
                    const float want = plain.audio.channel(ch)[i] * 0.5f + 0.5f;
                    // Comparing bit patterns also tells -0 from 0, which a float comparison would
                    // take as equal.
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(mapped.audio.channel(ch)[i]), std::bit_cast<std::uint32_t>(want))
                        << n << " samples, channel " << ch << " at " << i;
                }
        }
        EXPECT_EQ(mapped.kit.overBorrows() + plain.kit.overBorrows(), 0u);
    }
}
