/*
 * Checks an oscillator that turns phases into waveforms, and a second one that holds a random
 * level until its phase wraps. Phases come either from the audio buffer, which is then overwritten
 * with the waveform, or from the oscillator's own phasor driven by a frequency. A small rig
 * bundles oscillator, kit and two-channel audio, so successive runs on one rig continue the same
 * phase. The closing registrations feed extreme input through both routes and through the random
 * oscillator.
 */
#include "dsp/blocks/Oscillator.h"
#include "dsp/blocks/RandomOscillator.h"

#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
// Keeps one oscillator with its kit and buffers. Selecting a type is left to the test and must
// come before shape() or run() if the default is not wanted.
struct OscillatorRig
{
    OscillatorRig() : oscillator(std::make_shared<Oscillator>()), kit(oscillator), audio(2) {}

    // Shapes the given phases (on both channels) with the current type.
    std::vector<float> shape(const std::vector<float>& phases, float pulseWidth = 0.5f)
    {
        audio.set(0, phases);
        audio.set(1, phases);
        OscillatorData data;
        data.bus = audio.bus();
        // Makes the block read the buffer as phases instead of advancing its own phasor.
        data.phaseGiven = true;
        data.pulseWidth = pulseWidth;
        kit.runBlock(phases.size(), [&] { oscillator->processBlock(data, phases.size(), {0, 1}); });
        // Channel 1 is returned, so these checks also cover a channel after the first.
        return {audio.channel(1), audio.channel(1) + phases.size()};
    }

    // Runs the oscillator's own phasor at `frequency`.
    std::vector<float> run(unsigned long n, float frequency)
    {
        // The data struct is rebuilt for each call; the running phase is kept in the oscillator,
        // so a second run() goes on where the first stopped.
        OscillatorData data;
        data.bus = audio.bus();
        data.frequency.value = frequency;
        kit.runBlock(n, [&] { oscillator->processBlock(data, n, {0, 1}); });
        return {audio.channel(0), audio.channel(0) + n};
    }

    // Declared before `kit` because members are initialised in declaration order and the kit is
    // built from this pointer.
    std::shared_ptr<Oscillator> oscillator;
    BlockTestKit kit;
    TestAudio audio;
};
} // namespace

TEST(Oscillator, ShapesAtQuarterCycles)
{
    // The saws are 2p - 1 and 1 - 2p, so p = 0.25 gives -0.5 and 0.5. Given phases are used
    // without the restart offset: the falling saw yields 1 at p = 0, although its own phasor
    // starts at 0.25.
    const struct
    {
        unsigned type;
        std::vector<float> expected; // at p = 0, 0.25, 0.5
    } rows[] = {
        {Oscillator::Cosine, {1, 0, -1}},       {Oscillator::Sine, {0, 1, 0}},
        {Oscillator::Triangle, {1, 0, -1}},     {Oscillator::RisingSaw, {-1, -0.5f, 0}},
        {Oscillator::FallingSaw, {1, 0.5f, 0}}, {Oscillator::Square, {1, 1, -1}},
    };
    for (const auto& r : rows)
    {
        OscillatorRig rig;
        rig.oscillator->setType(r.type);
        const auto y = rig.shape({0.0f, 0.25f, 0.5f});
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(y[i], r.expected[i], 1e-6) << "type " << r.type << " at " << i;
    }
}

TEST(Oscillator, SquarePulseWidthAndUnknownShape)
{
    OscillatorRig rig;
    rig.oscillator->setType(Oscillator::Square);
    // +1 where frac(p + 0.5) >= width: a width of 0.75 leaves +1 only for p in [0.25, 0.5).
    EXPECT_EQ(rig.shape({0.0f, 0.2f, 0.3f, 0.6f, 0.9f}, 0.75f), (std::vector<float>{-1, -1, 1, -1, -1}));

    OscillatorRig unknown;
    // A type can be selected only if it has an entry in the offset table. This call replaces the
    // table, leaving 9 as the sole entry, which is why Sine is refused below.
    unknown.oscillator->setPhaseOffsets({{9, 0.0f}});
    unknown.oscillator->setType(9);
    EXPECT_EQ(unknown.shape({0.1f, 0.7f}), (std::vector<float>{0.1f, 0.7f})) << "phases pass unchanged";
    EXPECT_THROW(unknown.oscillator->setType(Oscillator::Sine), std::out_of_range);
    // The failed selection must leave the current type in place.
    EXPECT_EQ(unknown.oscillator->getType(), 9u);
}

TEST(Oscillator, SelectingTheSameShapeKeepsThePhaseAndANewOneRestartsAtItsOffset)
{
    OscillatorRig rig;
    rig.oscillator->setType(Oscillator::RisingSaw);
    // 100 samples at 48 Hz make a tenth of a cycle at 48000 samples per second, so each sample
    // advances the phase by 0.001 and the last one, y[99], sits at 0.099.
    auto y = rig.run(100, 48.0f); // a tenth of a cycle
    EXPECT_NEAR(y[99], 2.0f * 0.099f - 1.0f, 1e-5);
    rig.oscillator->setType(Oscillator::RisingSaw);
    y = rig.run(1, 48.0f);
    // The next sample is at phase 0.1, giving -0.8; a restart would have given -1.
    EXPECT_NEAR(y[0], 2.0f * 0.1f - 1.0f, 1e-5) << "same shape: the phase runs on";

    rig.oscillator->setType(Oscillator::FallingSaw);
    y = rig.run(2, 48.0f);
    EXPECT_NEAR(y[0], 0.5f, 1e-6) << "falling saw restarts at phase 0.25";
    // One step past the restart the phase is 0.251, so the output is 0.498.
    EXPECT_NEAR(y[1], 1.0f - 2.0f * 0.251f, 1e-5);
}

TEST(Oscillator, CopyFirstChannelAndNoise)
{
    OscillatorRig rig;
    rig.oscillator->setType(Oscillator::Noise);
    // All phases are equal, so any shape computed from the phase would give four equal values;
    // four distinct ones can only come from the noise.
    rig.audio.set(0, {0.5f, 0.5f, 0.5f, 0.5f});
    rig.audio.set(1, {0.5f, 0.5f, 0.5f, 0.5f});
    OscillatorData data;
    data.bus = rig.audio.bus();
    data.phaseGiven = true;
    data.copyFirstChannel = true;
    rig.kit.runBlock(4, [&] { rig.oscillator->processBlock(data, 4, {0, 1}); });
    // A set drops duplicates, so its size counts the distinct values.
    std::set<float> values;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(rig.audio.channel(1)[i], rig.audio.channel(0)[i]);
        EXPECT_GE(rig.audio.channel(0)[i], -1.0f);
        EXPECT_LT(rig.audio.channel(0)[i], 1.0f);
        values.insert(rig.audio.channel(0)[i]);
    }
    EXPECT_EQ(values.size(), 4u) << "noise, not the phases";

    // Without copying, each channel is shaped from its own phases.
    OscillatorRig own;
    own.audio.set(0, {0.25f});
    own.audio.set(1, {0.75f});
    // The same data struct is pointed at the new rig's audio; phaseGiven is still true from above.
    data.bus = own.audio.bus();
    data.copyFirstChannel = false;
    own.kit.runBlock(1, [&] { own.oscillator->processBlock(data, 1, {0, 1}); });
    // The type was not set on this rig, and the default gives a sine's values: 1 at phase 0.25 and
    // -1 at 0.75.
    EXPECT_NEAR(own.audio.channel(0)[0], 1.0f, 1e-6);
    EXPECT_NEAR(own.audio.channel(1)[0], -1.0f, 1e-6);
}

TEST(RandomOscillator, LevelChangesExactlyAtPhaseWrapsAndChannelsInPhaseAgree)
{
    auto random = std::make_shared<RandomOscillator>();
    BlockTestKit kit(random);
    TestAudio audio(2);
    std::vector<float> levels;
    std::vector<unsigned long> changes;
    // Starts at 0 and so requires the level to be 0 until the first wrap: any other initial level
    // would be recorded as a change at sample 0, where no wrap falls.
    float previous = 0.0f;
    for (int block = 0; block < 5; ++block)
    {
        // A phase that wraps every 10 samples, at t = 10, 20, ...
        std::vector<float> phases(64);
        for (unsigned long i = 0; i < 64; ++i)
        {
            // Time runs on across blocks. As 64 is not a multiple of 10, blocks end in mid-cycle,
            // and the held level has to survive into the next call. The added 3 moves the first
            // wrap to sample 7.
            const unsigned long t = block * 64 + i + 3;
            phases[i] = static_cast<float>(t % 10) / 10.0f;
        }
        audio.set(0, phases);
        audio.set(1, phases);
        RandomOscillatorData data;
        // The phases are replaced by levels in place, so they are written afresh for each block.
        data.bus = audio.bus();
        kit.runBlock(64, [&] { random->processBlock(data, 64, {0, 1}); });
        for (unsigned long i = 0; i < 64; ++i)
        {
            ASSERT_EQ(audio.channel(0)[i], audio.channel(1)[i]);
            ASSERT_GE(audio.channel(0)[i], -1.0f);
            ASSERT_LT(audio.channel(0)[i], 1.0f);
            if (audio.channel(0)[i] != previous) changes.push_back(block * 64 + i);
            previous = audio.channel(0)[i];
        }
    }
    // Wraps fall on samples 7, 17, ... and nowhere else.
    ASSERT_GE(changes.size(), 25u);
    for (unsigned long at : changes)
        EXPECT_EQ((at + 3) % 10, 0u) << "changed at " << at;
}

VELTO_EXTREME_INPUT_CASE({"Oscillator",
                          []
                          {
                              auto o = std::make_shared<Oscillator>();
                              o->setType(Oscillator::Triangle);
                              return o;
                          },
                          [](ProcessBlock& b, BlockBus& bus, unsigned long n)
                          {
                              // The input is taken as phases.
                              OscillatorData data;
                              // Channels 0 and 1 are both processed, so the bus must have at least
                              // two.
                              data.bus = bus;
                              data.phaseGiven = true;
                              static_cast<Oscillator&>(b).processBlock(data, n, {0, 1});
                          }});
VELTO_EXTREME_INPUT_CASE({"Oscillator with its phasor",
                          []
                          {
                              auto o = std::make_shared<Oscillator>();
                              o->setType(Oscillator::Square);
                              return o;
                          },
                          [](ProcessBlock& b, BlockBus& bus, unsigned long n)
                          {
                              // The input is the per-sample frequency.
                              OscillatorData data;
                              data.bus = bus;
                              // Frequency input and audio output share the same buffers, so a
                              // sample's frequency has to be read before its output is written
                              // over it.
                              data.frequency.channelBuffers = bus.channelBuffers;
                              data.frequency.isSet = true;
                              static_cast<Oscillator&>(b).processBlock(data, n, {0, 1});
                          }});
// No type or flag needs setting here: this block takes the bus contents as phases, so the extreme
// input reaches its wrap detection directly.
VELTO_EXTREME_INPUT_CASE({"RandomOscillator", [] { return std::make_shared<RandomOscillator>(); },
                          [](ProcessBlock& b, BlockBus& bus, unsigned long n)
                          {
                              RandomOscillatorData data;
                              data.bus = bus;
                              static_cast<RandomOscillator&>(b).processBlock(data, n, {0, 1});
                          }});
