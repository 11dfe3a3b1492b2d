/*
 * Pins down the phasor's ramp: how it advances, wraps, follows the host's song position, restarts,
 * and shares work between channels. The small tests drive it through a rig that binds parameters,
 * runs one block and returns channel 0, so phase carries from one call to the next. The later
 * tests run two phasors side by side, one taking a shortcut (shared channels, a bare ramp, a held
 * frequency) and one taking the plain path, and compare samples and stored phases exactly.
 * Expected values come from frequency divided by 48000 per sample, and from beats divided by two
 * per second at 120 bpm.
 */
#include "dsp/blocks/Phasor.h"

#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
// Keeps one phasor with its kit and output alive across several blocks, which the tests need
// because the phase left by one block is where the next one starts.
struct PhasorRig
{
    explicit PhasorRig(unsigned long channels = 2, float rate = 48000.0f)
        : phasor(std::make_shared<Phasor>()), kit(phasor, channels, rate), out(channels)
    {
    }

    // Runs one block with the parameters bound; returns channel 0.
    std::vector<float> run(unsigned long n, TestParameter frequency,
                           TestParameter phaseShift = TestParameter::unset(),
                           TestParameter timeOffset = TestParameter::unset(),
                           TestParameter curve = TestParameter::unset(),
                           TestParameter reset = TestParameter::unset())
    {
        PhasorData data;
        data.bus = out.bus();
        frequency.bind(data.frequency);
        phaseShift.bind(data.phaseShift);
        timeOffset.bind(data.timeOffset);
        curve.bind(data.curve);
        reset.bind(data.reset);
        // The range names its last channel inclusively, hence size minus one; a rig with one
        // channel runs {0, 0}.
        kit.runBlock(n, [&] { phasor->processBlock(data, n, {0, out.data.size() - 1}); });
        // Returns a copy, so a result kept by a test survives the next run, which overwrites the
        // output buffer.
        return {out.channel(0), out.channel(0) + n};
    }

    // Sets the song position for the blocks that follow. Nothing here moves it on, so a test that
    // runs two blocks after one call presents the same position twice. Stopping is done by
    // clearing the transport's playing flag directly.
    void play(double ppq, double bpm = 120.0)
    {
        kit.transport.isPlaying = true;
        kit.context.ppqPosition = ppq;
        kit.context.bpm = bpm;
    }

    // Must stay declared before the kit: members are initialised in declaration order, and the kit
    // is built from this pointer.
    std::shared_ptr<Phasor> phasor;
    BlockTestKit kit;
    TestAudio out;
};
} // namespace

// At 1 Hz each sample adds 1/48000, and the first output is the starting phase itself, not the
// phase after one step. Long runs get the looser 1e-4 tolerance because rounding builds up over
// 48000 additions.
TEST(Phasor, FreeRampAdvancesByFrequencyOverRate)
{
    PhasorRig rig;
    auto x = rig.run(4000, TestParameter::constant(1.0f));
    for (unsigned long i : {0ul, 1ul, 1000ul, 3999ul})
        EXPECT_NEAR(x[i], i / 48000.0, 1e-6) << i;

    // Twelve blocks of 4000 make one cycle: the ramp wraps back to 0.
    for (int b = 1; b < 12; ++b)
        x = rig.run(4000, TestParameter::constant(1.0f));
    EXPECT_NEAR(x[3999], 47999.0 / 48000.0, 1e-4);
    x = rig.run(16, TestParameter::constant(1.0f));
    EXPECT_NEAR(x[0], 0.0, 1e-4);

    // The stored phase is already one step past the last sample written, so the held value is
    // x[15] plus one more step of 1/48000, not x[15] itself.
    const float held = x[15] + 1.0f / 48000.0f;
    x = rig.run(64, TestParameter::constant(0.0f));
    for (float p : x)
        EXPECT_FLOAT_EQ(p, held) << "frequency 0 holds the phase";
}

// The step is -12000 / 48000 = -0.25. Wrapping drops the whole part towards zero and keeps the
// sign, so the output runs 0, -0.25, -0.5, -0.75 and then -1 becomes 0. A wrap based on floor
// would give 0.75 for the second sample and fail here.
TEST(Phasor, NegativeFrequencyRunsBackwards)
{
    PhasorRig rig;
    auto x = rig.run(3, TestParameter::constant(-12000.0f));
    EXPECT_FLOAT_EQ(x[0], 0.0f);
    EXPECT_FLOAT_EQ(x[1], -0.25f);
    EXPECT_FLOAT_EQ(x[2], -0.5f);
    x = rig.run(2, TestParameter::constant(-12000.0f));
    EXPECT_FLOAT_EQ(x[0], -0.75f);
    EXPECT_FLOAT_EQ(x[1], 0.0f);
    // Five samples have been played in total, so the sum stands at -1.25, which wraps to -0.25.
    EXPECT_FLOAT_EQ(rig.phasor->getPhase(0), -0.25f);
}

TEST(Phasor, PerSampleFrequencyIsARunningSum)
{
    PhasorRig rig;
    const auto f = uniformNoise(512, 9, 0.0f, 2000.0f);
    auto x = rig.run(512, TestParameter::shared(f));
    double sum = 0.0;
    // The expected value is taken before this sample's frequency is added: frequency i first shows
    // in output i + 1. The sum is kept in double and wrapped only for the comparison, so the
    // reference gathers far less rounding error than a float would.
    for (unsigned long i = 0; i < 512; ++i)
    {
        const double expected = sum - std::trunc(sum);
        ASSERT_NEAR(x[i], expected, 2e-5) << i;
        sum += f[i] / 48000.0;
    }
    EXPECT_NEAR(rig.phasor->getPhase(0), sum - std::trunc(sum), 2e-5);
    EXPECT_NEAR(rig.phasor->getPhase(1), sum - std::trunc(sum), 2e-5) << "shared buffer drives both channels";

    // Per-channel buffers, read from their offset.
    PhasorRig perChannel;
    auto both = TestParameter::perChannel({std::vector<float>(20, 4800.0f), std::vector<float>(20, 9600.0f)});
    PhasorData data;
    data.bus = perChannel.out.bus();
    // Starts reading at element 10 of 20, which leaves enough for the four samples. The steps are
    // 4800 / 48000 = 0.1 and 9600 / 48000 = 0.2, so after three of them the channels stand at 0.3
    // and 0.6.
    both.bind(data.frequency, 10);
    perChannel.kit.runBlock(4, [&] { perChannel.phasor->processBlock(data, 4, {0, 1}); });
    EXPECT_NEAR(perChannel.out.channel(0)[3], 0.3, 1e-6);
    EXPECT_NEAR(perChannel.out.channel(1)[3], 0.6, 1e-6);
}

TEST(Phasor, OffsetsAndCurveShapeTheOutputNotTheRunningPhase)
{
    PhasorRig rig;
    rig.phasor->setFixedOffset(0.5f);
    auto x = rig.run(4, TestParameter::constant(4800.0f), TestParameter::constant(0.25f),
                     TestParameter::shared({0.1f, 0.1f, 0.1f, 0.1f}));
    // 0.5 + 0.25 + 0.1 + ramp of 0.1 per sample, wrapped.
    const float expected[] = {0.85f, 0.95f, 0.05f, 0.15f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(x[i], expected[i], 1e-6) << i;
    // Four steps of 0.1 and nothing else: the offsets are added on the way out. If they leaked
    // into the stored phase, they would be added again in each following block.
    EXPECT_NEAR(rig.phasor->getPhase(0), 0.4f, 1e-6);

    // Unset offsets are ignored whatever their value.
    PhasorRig plain;
    // Filled by hand rather than through bind, so that the values are there while their isSet
    // flags stay untouched. The frequency is used all the same, which shows that its plain value
    // does not depend on the flag.
    PhasorData data;
    data.bus = plain.out.bus();
    data.frequency.value = 4800.0f;
    data.phaseShift.value = 0.3f;
    data.timeOffset.value = 0.3f;
    plain.kit.runBlock(2, [&] { plain.phasor->processBlock(data, 2, {0, 1}); });
    EXPECT_NEAR(plain.out.channel(0)[1], 0.1f, 1e-6);

    // A curve of 0.5 lifts 0.25 to 0.25 * 1.5 / (0.5 * -0.5 + 1) = 0.5.
    PhasorRig curved;
    // 12000 / 48000 puts the second sample at 0.25, the point worked out above. The first sample
    // checks that the curve leaves 0 in place.
    x = curved.run(2, TestParameter::constant(12000.0f), TestParameter::unset(), TestParameter::unset(),
                   TestParameter::constant(0.5f));
    EXPECT_FLOAT_EQ(x[0], 0.0f);
    EXPECT_NEAR(x[1], 0.5f, 1e-6);
}

// In this mode the phase is computed from the song position at the start of a playing block, not
// carried over. At 120 bpm, 1.5 quarters are 0.75 seconds, and 1 Hz over that time gives 0.75 of a
// cycle.
TEST(Phasor, AlwaysSynchronisedFollowsTheSongPosition)
{
    PhasorRig rig;
    rig.phasor->setSyncMode(Phasor::Always);
    rig.play(1.5);
    auto x = rig.run(16, TestParameter::constant(1.0f));
    EXPECT_NEAR(x[0], 0.75, 1e-6) << "frac(1 Hz * 1.5 quarters / 2 quarters per second)";

    // A sub-block further into the host block starts later in the song.
    rig.kit.block->setBlockBufferOffset(24000);
    x = rig.run(16, TestParameter::constant(1.0f));
    EXPECT_NEAR(x[0], 0.25, 1e-6);
    // The offset stays on the block until it is changed, so it is put back before the next check.
    rig.kit.block->setBlockBufferOffset(0);

    rig.kit.transport.isPlaying = false;
    x = rig.run(16, TestParameter::constant(1.0f));
    EXPECT_NEAR(x[0], 0.25 + 16 / 48000.0, 1e-6) << "stopped: runs free from where it was";
}

// Here the song position is read when playback goes from stopped to playing; between starts the
// ramp runs on its own. The phasor learns of such a change by comparing blocks, so a stopped block
// has to be run before each start.
TEST(Phasor, StartAndLoopModeJumpsOnlyWhenPlaybackStarts)
{
    PhasorRig rig;
    rig.phasor->setSyncMode(Phasor::OnStartAndLoop);
    rig.run(100, TestParameter::constant(1.0f)); // stopped: free
    rig.play(1.5);
    auto x = rig.run(100, TestParameter::constant(1.0f));
    EXPECT_NEAR(x[0], 0.75, 1e-6);
    rig.play(3.0); // the host jumped, but playback did not restart
    x = rig.run(100, TestParameter::constant(1.0f));
    // Position 3.0 would give 1.5 cycles, so 0.5. Continuing from 0.75 for 100 samples shows that
    // the jump was ignored.
    EXPECT_NEAR(x[0], 0.75 + 100 / 48000.0, 1e-6);
    rig.kit.transport.isPlaying = false;
    // This block lets the phasor see that playback stopped. Without it the next block would look
    // like playback that had simply gone on, and the phase would not be taken from position 3.0.
    rig.run(100, TestParameter::constant(1.0f));
    rig.play(3.0);
    x = rig.run(100, TestParameter::constant(1.0f));
    EXPECT_NEAR(x[0], 0.5, 1e-6) << "restarted";
}

TEST(Phasor, LoopEndInsideABlockSplitsItAndRestartsFromTheLoopStart)
{
    // The plain number 7 runs beside the two named modes and has to treat the loop in the same
    // way.
    for (int mode : {int(Phasor::OnStartAndLoop), int(Phasor::Always), 7})
    {
        PhasorRig rig;
        rig.phasor->setSyncMode(mode);
        rig.play(3.9);
        rig.kit.transport.isLooping = true;
        rig.kit.transport.loopStart = 0.5;
        rig.kit.transport.loopEnd = 4.0;
        // 120 bpm: 2 quarters per second, so 0.1 quarter is 2400 samples.
        auto x = rig.run(4096, TestParameter::constant(1.0f));
        EXPECT_NEAR(x[0], 0.95, 1e-5) << "mode " << mode;
        EXPECT_NEAR(x[2399], 0.95 + 2399 / 48000.0, 1e-5);
        EXPECT_NEAR(x[2400], 0.25, 1e-6) << "the loop start's phase";
        EXPECT_NEAR(x[4095], 0.25 + 1695 / 48000.0, 1e-5);
    }
}

// Setters called between blocks are queued and applied when the next block begins, so the getter
// still reports the old offset until then. The first output after the change is the new phase plus
// the new offset: 0.5 + 0.125 on channel 0 and 0.25 + 0.125 on channel 1.
TEST(Phasor, SettingsAndPhasesArriveAtTheNextBlock)
{
    PhasorRig rig;
    rig.run(8, TestParameter::constant(4800.0f));
    rig.phasor->setPhases(std::vector<float>{0.5f, 0.25f});
    rig.phasor->setFixedOffset(0.125f);
    EXPECT_EQ(rig.phasor->getFixedOffset(), 0.0f) << "not before the block";
    auto x = rig.run(1, TestParameter::constant(4800.0f));
    EXPECT_FLOAT_EQ(x[0], 0.625f);
    EXPECT_FLOAT_EQ(rig.out.channel(1)[0], 0.375f);

    // The single-value form sets the phase of the channels together. The output is 0.125 and not 0
    // because the fixed offset from before is still in force.
    rig.phasor->setPhases(0.0f);
    x = rig.run(1, TestParameter::constant(4800.0f));
    EXPECT_FLOAT_EQ(x[0], 0.125f);

    // Clearing, unlike the setters, takes effect at once: the phases read 0 with no block run in
    // between. With two channels, index 2 is the first one out of range, and it has to throw.
    rig.phasor->clear();
    EXPECT_EQ(rig.phasor->getPhase(0), 0.0f);
    EXPECT_EQ(rig.phasor->getPhase(1), 0.0f);
    EXPECT_THROW(rig.phasor->clearBlock(2), std::out_of_range);
}

TEST(Phasor, AttachedResetFinderRestartsTheRampAtTriggers)
{
    PhasorRig rig;
    rig.phasor->attachResetFinder(std::make_shared<TriggerFinder>(TriggerFinder::Impulses, false));
    // The rig built its kit before the finder was attached, so the phasor is prepared again with
    // the finder in place.
    rig.kit.prepare(2, 48000.0f);
    const std::vector<float> f(8, 4800.0f);
    // The trigger at sample 3 makes that very sample 0, not the one after it. Five samples are
    // then played from 0 in steps of 0.1, which leaves the stored phase at 0.5 for the next block.
    auto x =
        rig.run(8, TestParameter::shared(f), {}, {}, {}, TestParameter::shared({0, 0, 0, 1, 0, 0, 0, 0}));
    const std::vector<float> expected = {0.0f, 0.1f, 0.2f, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(x[i], expected[i], 1e-6) << i;
    // No trigger and a non-positive first reset sample: carries on from the stored phase.
    x = rig.run(2, TestParameter::shared(f), {}, {}, {}, TestParameter::shared({0, 0}));
    EXPECT_NEAR(x[0], 0.5f, 1e-6);
    EXPECT_EQ(rig.kit.overBorrows(), 0u);
}

VELTO_EXTREME_INPUT_CASE({"Phasor",
                          []
                          {
                              auto p = std::make_shared<Phasor>();
                              p->setSyncMode(Phasor::Always);
                              return p;
                          },
                          [](ProcessBlock& b, BlockBus& bus, unsigned long n)
                          {
                              // The input drives the frequency, per sample, and is overwritten by the phases.
                              PhasorData data;
                              data.bus = bus;
                              // Frequency and output are the same memory here, so a frequency
                              // sample has to be read before its phase is written over it.
                              data.frequency.channelBuffers = bus.channelBuffers;
                              data.frequency.isSet = true;
                              data.curve.value = 0.3f;
                              data.curve.isSet = true;
                              static_cast<Phasor&>(b).processBlock(data, n, {0, 1});
                          }});

// Channels fed alike get the first one's ramp as copies; a channel with an input or a phase of its own
// runs apart. Either way every channel plays, to the bit, what a phasor of its own plays on its inputs.
TEST(Phasor, ChannelsFedAlikeShareOneRampAndTheOthersRunApart)
{
    const unsigned long n = 96;
    const auto f = uniformNoise(n + 8, 3, 0.0f, 3000.0f);
    auto g = f;
    // Element 48 is sample 40 of the block, so a comparison that looked only at the first samples
    // would wrongly call the channels alike.
    g[8 + 40] += 1.0f; // one sample apart, inside the block read from offset 8
    auto h = f;
    h[3] += 1.0f; // apart only before the offset: alike over the block
    const std::vector<float> shift(n + 8, 0.125f), otherShift(n + 8, 0.25f);

    // One way of feeding two channels, with the expected answer on whether they share a ramp.
    // Sharing goes by the values inside the block: equal numbers in separate buffers count as
    // alike, and a difference outside the block does not matter.
    struct Case
    {
        const char* name;
        std::vector<std::vector<float>> frequency, phaseShift, curve;
        float secondPhase; // of channel 1 before the block; channel 0 starts at 0.3
        bool shared;
    };
    const std::vector<float> flat(n + 8, 0.0f), bent(n + 8, 0.4f);
    // Each of the last four cases changes just one thing, so a failure points to the input that
    // was left out of the comparison. The phases differ by only 0.00001, which means that a
    // comparison with a tolerance would not do.
    const Case cases[] = {
        {"alike in separate buffers", {f, f}, {shift, shift}, {bent, bent}, 0.3f, true},
        {"alike over the block", {f, h}, {shift, shift}, {flat, flat}, 0.3f, true},
        {"frequency apart", {f, g}, {shift, shift}, {flat, flat}, 0.3f, false},
        {"phase shift apart", {f, f}, {shift, otherShift}, {flat, flat}, 0.3f, false},
        {"curve apart", {f, f}, {shift, shift}, {flat, bent}, 0.3f, false},
        {"phase apart", {f, f}, {shift, shift}, {bent, bent}, 0.30001f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto frequency = TestParameter::perChannel(c.frequency);
        auto phaseShift = TestParameter::perChannel(c.phaseShift);
        auto timeOffset = TestParameter::shared(std::vector<float>(n + 8, 0.05f));
        auto curve = TestParameter::perChannel(c.curve);
        PhasorRig stereo;
        stereo.phasor->setPhases({0.3f, c.secondPhase});
        PhasorData data;
        data.bus = stereo.out.bus();
        frequency.bind(data.frequency, 8);
        phaseShift.bind(data.phaseShift, 8);
        timeOffset.bind(data.timeOffset, 8);
        curve.bind(data.curve, 8);
        stereo.kit.runBlock(n, [&] { stereo.phasor->processBlock(data, n, {0, 1}); });
        EXPECT_EQ(stereo.phasor->channelsWereShared(), c.shared);

        for (unsigned long ch = 0; ch < 2; ++ch)
        {
            // A phasor with one channel has nothing to share with, so it serves as the reference.
            // It gets this channel's buffers at the same offset of 8 and the same starting phase.
            PhasorRig alone(1);
            alone.phasor->setPhases(ch == 0 ? 0.3f : c.secondPhase);
            auto own = [&](const std::vector<std::vector<float>>& v) { return TestParameter::shared(v[ch]); };
            auto oneFrequency = own(c.frequency), oneShift = own(c.phaseShift), oneCurve = own(c.curve);
            PhasorData single;
            single.bus = alone.out.bus();
            oneFrequency.bind(single.frequency, 8);
            oneShift.bind(single.phaseShift, 8);
            timeOffset.bind(single.timeOffset, 8);
            oneCurve.bind(single.curve, 8);
            alone.kit.runBlock(n, [&] { alone.phasor->processBlock(single, n, {0, 0}); });
            // Exact equality is intended: taking the shared path or not must not change a result
            // through a different order of rounding.
            for (unsigned long i = 0; i < n; ++i)
                ASSERT_EQ(stereo.out.channel(ch)[i], alone.out.channel(0)[i]) << "channel " << ch << " at " << i;
            EXPECT_EQ(stereo.phasor->getPhase(ch), alone.phasor->getPhase(0)) << "channel " << ch;
        }
    }
}

// The ramp alone, wrapped as processBlock wraps it, is processBlock's output, block after block, and the phases
// move on alike; channels fed alike get one ramp (the others left unwritten) and the first one's phase.
TEST(Phasor, RampOnlyIsTheRampProcessBlockWraps)
{
    // 67 is not a multiple of 2, 4 or 8, so a loop that steps by such a number of lanes is left
    // with a tail. The noise runs from -9000 to 9000, so the ramp moves both ways.
    const unsigned long n = 67;
    const auto f = uniformNoise(n, 5, -9000.0f, 9000.0f);
    auto g = f;
    g[30] += 1.0f;
    struct Case
    {
        const char* name;
        TestParameter frequency;
        bool shared;
    };
    Case cases[] = {
        {"one frequency", TestParameter::constant(1234.5f), true},
        {"a frequency per sample, shared", TestParameter::shared(f), true},
        {"frequencies apart", TestParameter::perChannel({f, g}), false},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhasorRig wrapped, ramped;
        // Both phasors start from 0.7 on both channels; unequal phases would already keep the
        // channels from sharing.
        wrapped.phasor->setPhases({0.7f, 0.7f});
        ramped.phasor->setPhases({0.7f, 0.7f});
        for (int block = 0; block < 3; ++block)
        {
            wrapped.run(n, c.frequency);
            PhasorData data;
            data.bus = ramped.out.bus();
            c.frequency.bind(data.frequency);
            // Filled again before each block, so the check for an unwritten channel cannot be met
            // by what an earlier block left behind.
            for (unsigned long ch = 0; ch < 2; ++ch)
                std::fill(ramped.out.channel(ch), ramped.out.channel(ch) + n, 99.0f);
            ramped.kit.runBlock(n, [&] { ramped.phasor->rampOnly(data, n, {0, 1}); });
            EXPECT_EQ(ramped.phasor->channelsWereShared(), c.shared);
            for (unsigned long ch = 0; ch < 2; ++ch)
            {
                // When the ramp was shared, channel 0 holds it for both, so channel 1 of the
                // wrapped output is compared with channel 0 of the bare ramp.
                const float* r = ramped.out.channel(c.shared ? 0 : ch);
                if (c.shared && ch == 1) EXPECT_EQ(ramped.out.channel(1)[0], 99.0f) << "left unwritten";
                for (unsigned long i = 0; i < n; ++i)
                    ASSERT_EQ(r[i] - std::trunc(r[i]), wrapped.out.channel(ch)[i]) << "channel " << ch << " at " << i;
                EXPECT_EQ(ramped.phasor->getPhase(ch), wrapped.phasor->getPhase(ch));
            }
        }
    }
}

// The same bits, or both NaN (the vector layer's lanes and a compiler that swaps an addition's operands do not
// keep a NaN's sign).
namespace
{
// Plain float comparison will not do here: it treats 0.0 and -0.0 as equal, which would hide a
// difference, and NaN as unequal to itself, which would fail two matching results.
bool sameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}
} // namespace

// A frequency held at one value and summed plays, to the bit, what a buffer holding that value plays: from the
// kept offsets (recomputed when the value moves, extended when a block is longer), from a buffer of the value
// where the phasor keeps none, and with a reset finder. Blocks of several lengths, values that move between
// blocks, both offsets and a curve.
TEST(Phasor, HeldSummedFrequencyPlaysAsABufferOfIt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::vector<float> values; // one per block, in turn
        bool offsets;              // fixed offset, per-channel phase shifts, a time offset and a curve
    };
    // The values are used in turn and start over when they run out. For the moving row the nine
    // blocks get 0.37 twice, 440.5 twice, 0.001, 23999, and then 0.37 three times, so it covers
    // both a value that stays and one that changes. 7.0e-42 is below the smallest normal float.
    const Case cases[] = {
        {"one hertz held", {1.0f}, false},
        {"one hertz with offsets and a curve", {1.0f}, true},
        {"values that move", {0.37f, 0.37f, 440.5f, 440.5f, 1.0e-3f, 23999.0f, 0.37f}, true},
        {"zero and negative", {0.0f, -0.0f, -12000.0f, -3.3f}, false},
        {"tiny and huge", {1.0e-30f, 3.0e38f, 7.0e-42f}, false},
        {"not finite", {nan, 1.0f, inf, -inf, 5.0f}, false},
    };
    // The order matters: 512 after 64 needs more samples than the same held value had before, 7
    // and 1 need far fewer, and 4096 is the longest. The test calls for the same bits after each
    // of these changes.
    const unsigned long lengths[] = {64, 64, 512, 7, 1, 300, 4096, 64, 129};
    for (const Case& c : cases)
        for (const bool kept : {true, false})
            for (const bool resetting : {false, true})
            {
                SCOPED_TRACE(std::string(c.name) + (kept ? ", kept" : ", not kept") +
                             (resetting ? ", with a reset finder" : ""));
                auto held = std::make_shared<Phasor>();
                // Has to be asked for, so the run without it covers the phasor that keeps no
                // offsets between blocks.
                if (kept) held->keepHeldRamp();
                auto buffered = std::make_shared<Phasor>();
                // Both phasors get the same settings before their kits are built, so the form in
                // which the frequency arrives is the main difference between them.
                for (Phasor* p : {held.get(), buffered.get()})
                {
                    if (resetting)
                        p->attachResetFinder(std::make_shared<TriggerFinder>(TriggerFinder::Impulses, false));
                    if (c.offsets) p->setFixedOffset(0.75f);
                    p->setPhases(std::vector<float>{0.3f, 0.6f});
                }
                BlockTestKit heldKit(held), bufferedKit(buffered);
                TestAudio heldOut, bufferedOut;
                auto shift = TestParameter::perChannel({std::vector<float>(kPoolBufferSize, 0.125f),
                                                        std::vector<float>(kPoolBufferSize, -0.25f)});
                auto timeOffset = TestParameter::constant(0.05f);
                auto curve = TestParameter::shared(uniformNoise(kPoolBufferSize, 4, -0.5f, 0.5f));
                std::vector<float> triggers(kPoolBufferSize, 0.0f);
                // Two triggers fall inside the blocks of 300, 512 and 4096 samples, one inside
                // those of 7, 64 and 129, and none in the block of one sample.
                triggers[5] = triggers[200] = 1.0f;
                auto reset = TestParameter::shared(triggers);
                std::size_t allocations = 0;
                for (std::size_t b = 0; b < std::size(lengths); ++b)
                {
                    const unsigned long n = lengths[b];
                    const float f = c.values[b % c.values.size()];
                    auto one = TestParameter::constant(f);
                    auto many = TestParameter::shared(std::vector<float>(n, f));
                    PhasorData heldData, bufferedData;
                    heldData.bus = heldOut.bus();
                    bufferedData.bus = bufferedOut.bus();
                    one.bind(heldData.frequency);
                    // Set on the held side only; the other side already has a value for each
                    // sample.
                    heldData.heldFrequencySummed = true;
                    many.bind(bufferedData.frequency);
                    for (PhasorData* d : {&heldData, &bufferedData})
                    {
                        if (c.offsets)
                        {
                            shift.bind(d->phaseShift);
                            timeOffset.bind(d->timeOffset);
                            curve.bind(d->curve);
                        }
                        if (resetting) reset.bind(d->reset);
                    }
                    // Allocations are added up over the nine blocks, the first one and those that
                    // grow included, so making room for a longer block while processing would show
                    // in the total.
                    allocations += heldKit.runBlockCountingAllocations(
                        n, [&] { held->processBlock(heldData, n, {0, 1}); });
                    bufferedKit.runBlock(n, [&] { buffered->processBlock(bufferedData, n, {0, 1}); });
                    for (unsigned long ch = 0; ch < 2; ++ch)
                    {
                        for (unsigned long i = 0; i < n; ++i)
                            ASSERT_TRUE(sameBits(heldOut.channel(ch)[i], bufferedOut.channel(ch)[i]))
                                << "block " << b << ", channel " << ch << " at " << i << ": "
                                << heldOut.channel(ch)[i] << " against " << bufferedOut.channel(ch)[i];
                        ASSERT_TRUE(sameBits(held->getPhase(ch), buffered->getPhase(ch)))
                            << "block " << b << ", channel " << ch;
                    }
                }
                EXPECT_EQ(allocations, 0u);
                EXPECT_EQ(heldKit.overBorrows(), 0u);
            }
}

// A caller that copies what it makes of the first channel may have the shared channels left unwritten: they are
// exactly the channels channelsWereShared() reports, and every other sample is what the copying run writes,
// also where a loop's end splits the block into a part whose channels share a ramp and one whose do not.
TEST(Phasor, SharedChannelsAreLeftUnwrittenOnlyWhereTheyShareTheWholeBlock)
{
    const unsigned long n = 4096;
    // The second and third rows use the same frequencies. Without a loop the channels part in the
    // middle of a single ramp; with one, the block is cut at sample 2400, just where they part, so
    // the first piece taken alone would count as shared.
    const struct
    {
        const char* name;
        bool apartAfterSplit; // channel 1's frequency leaves channel 0's from the loop's end on
        bool looping;
    } cases[] = {{"alike", false, false}, {"apart after 2400 samples", true, false}, {"split by a loop", true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> f0(n, 3.0f), f1(n, 3.0f);
        if (c.apartAfterSplit)
            for (unsigned long i = 2400; i < n; ++i)
                f1[i] = 5.0f;
        float* frequencies[2] = {f0.data(), f1.data()};
        PhasorRig copying, leaving;
        bool shared[2] = {};
        for (PhasorRig* rig : {&copying, &leaving})
        {
            rig->phasor->setSyncMode(Phasor::OnStartAndLoop);
            rig->play(3.9);
            rig->kit.transport.isLooping = c.looping;
            rig->kit.transport.loopStart = 0.5;
            rig->kit.transport.loopEnd = 4.0; // 2400 samples in
            // Phases here lie between 0 and 1, so -7 can only be a sample that was left unwritten.
            rig->out.fill(-7.0f);
            PhasorData data;
            data.bus = rig->out.bus();
            data.frequency.channelBuffers = frequencies;
            data.frequency.isSet = true;
            // The one setting in which the two runs differ; the reference run copies the ramp to
            // channel 1.
            data.sharedChannelsLeftUnwritten = rig == &leaving;
            rig->kit.runBlock(n, [&] { rig->phasor->processBlock(data, n, {0, 1}); });
            shared[rig == &leaving ? 1 : 0] = rig->phasor->channelsWereShared();
        }
        EXPECT_EQ(shared[0], shared[1]);
        // Sharing is reported for the block as a whole. In the looping row the first 2400 samples
        // are alike, yet the answer has to be no, because a caller would copy channel 0 over the
        // complete length.
        EXPECT_EQ(shared[0], !c.apartAfterSplit);
        for (unsigned long i = 0; i < n; ++i)
        {
            ASSERT_EQ(leaving.out.channel(0)[i], copying.out.channel(0)[i]) << i;
            // In the looping row this catches a first piece that was skipped too early: samples 0
            // to 2399 of channel 1 would still read -7 although the block is reported as not
            // shared.
            ASSERT_EQ(leaving.out.channel(1)[i], shared[1] ? -7.0f : copying.out.channel(1)[i]) << i;
        }
        // The phase has to move on for a channel whose samples were left out, or the next block
        // would start it from the wrong place.
        EXPECT_EQ(leaving.phasor->getPhase(1), copying.phasor->getPhase(1));
    }
}
