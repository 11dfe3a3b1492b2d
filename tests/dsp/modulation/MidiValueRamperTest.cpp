#include "dsp/modulation/MonoMidiValueRamper.h"
#include "dsp/modulation/MultiMidiValueRamper.h"
#include "support/AllocationGuard.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
constexpr float kStep = 1.0f / 480.0f; // a ramp from 0 to 1 over 10 ms at 48 kHz

// A ramper with 10 ms ramps in a test tree at 48 kHz.
template <typename Ramper> struct RamperRig
{
    RamperRig() : ramper(std::make_shared<Ramper>()), kit(ramper, 2, 48000.0f)
    {
        ramper->setRampDurationInSeconds(0.01f);
    }

    // Runs one host block of n samples without allocating.
    void run(unsigned long n)
    {
        BlockDataPlaceholder none;
        EXPECT_EQ(kit.runBlockCountingAllocations(n, [&] { ramper->processBlock(none, n, {0, 1}); }), 0u);
    }

    std::shared_ptr<Ramper> ramper;
    BlockTestKit kit;
};

struct Mono : RamperRig<MonoMidiValueRamper>
{
    std::vector<float> run(unsigned long n)
    {
        RamperRig::run(n);
        return {ramper->buffer.data, ramper->buffer.data + n};
    }
};

struct Multi : RamperRig<MultiMidiValueRamper>
{
    std::vector<float> channel(unsigned long c, unsigned long n) const
    {
        return {ramper->buffers.channels[c], ramper->buffers.channels[c] + n};
    }
};
} // namespace

TEST(MonoMidiValueRamper, QueuedValueStartsATenMillisecondRampExactlyAtItsOffset)
{
    Mono m;
    m.ramper->setTargetValue(1.0f, 100);
    const auto first = m.run(256);
    for (unsigned long i = 0; i <= 100; ++i)
        ASSERT_EQ(first[i], 0.0f) << i; // the ramp's first sample repeats the held value
    for (unsigned long i = 101; i < 256; ++i)
        ASSERT_NEAR(first[i], (i - 100) * kStep, 1e-5f) << i;

    // The ramp runs on into the next block and lands on the value 480 samples after its offset.
    const auto second = m.run(512);
    for (unsigned long i = 0; i < 324; ++i)
        ASSERT_NEAR(second[i], (i + 156) * kStep, 1e-5f) << i;
    for (unsigned long i = 324; i < 512; ++i)
        ASSERT_EQ(second[i], 1.0f) << i;
}

TEST(MonoMidiValueRamper, ValuesAtOneOffsetShareARampAndTheLastWins)
{
    for (unsigned long offset : {0ul, 37ul})
    {
        SCOPED_TRACE(offset);
        Mono m;
        m.ramper->setTargetValue(0.25f, offset);
        m.ramper->setTargetValue(1.0f, offset);
        const auto y = m.run(1024);
        EXPECT_EQ(y[offset], 0.0f);
        EXPECT_NEAR(y[offset + 1], kStep, 1e-6f);
        EXPECT_NEAR(y[offset + 240], 0.5f, 1e-5f);
        EXPECT_EQ(y[offset + 480], 1.0f);
        EXPECT_TRUE(m.ramper->pendingTargets.empty());
    }
}

TEST(MonoMidiValueRamper, ASecondValueRestartsTheRampFromTheCurrentOutput)
{
    Mono m;
    m.ramper->setTargetValue(1.0f, 0);
    m.ramper->setTargetValue(0.0f, 240);
    const auto y = m.run(1024);
    const float reached = y[239];
    EXPECT_NEAR(reached, 239 * kStep, 1e-5f);
    EXPECT_NEAR(y[240], reached, 1e-6f);
    EXPECT_NEAR(y[241], reached - reached / 480.0f, 1e-5f);
    EXPECT_EQ(y[720], 0.0f);
}

TEST(MonoMidiValueRamper, AValueRepeatedAfterARampEndedLeavesNoStaleSamples)
{
    // A controller resending its value splits the block, and the ramper then skips a constant it
    // wrote at the same length: the samples after the split must still hold the value.
    Mono m;
    m.ramper->setTargetValue(1.0f, 0);
    m.run(256);
    m.run(256); // the ramp ends at sample 224 of this block
    m.ramper->setTargetValue(1.0f, 128);
    const auto y = m.run(256);
    for (unsigned long i = 0; i < 256; ++i)
        ASSERT_EQ(y[i], 1.0f) << i;
    m.ramper->setTargetValue(1.0f, 128);
    const auto again = m.run(256);
    for (unsigned long i = 0; i < 256; ++i)
        ASSERT_EQ(again[i], 1.0f) << i;
}

TEST(MonoMidiValueRamper, OffsetsOutsideTheBlockNeverWritePastIt)
{
    // An offset at or past the block (a host block longer than the core runs) takes effect at the
    // start of the next block; one before an earlier offset joins that offset's run.
    Mono m;
    m.ramper->setTargetValue(1.0f, 5000);
    const auto held = m.run(256);
    for (unsigned long i = 0; i < 256; ++i)
        ASSERT_EQ(held[i], 0.0f) << i;
    for (unsigned long i = 256; i < m.ramper->buffer.size; ++i)
        ASSERT_EQ(m.ramper->buffer.data[i], 0.0f) << i;
    const auto next = m.run(256);
    EXPECT_EQ(next[0], 0.0f);
    EXPECT_NEAR(next[1], kStep, 1e-6f);

    Mono unsorted;
    unsorted.ramper->setTargetValue(1.0f, 100);
    unsorted.ramper->setTargetValue(0.5f, 50);
    const auto y = unsorted.run(1024);
    EXPECT_EQ(y[99], 0.0f);
    EXPECT_EQ(y[100], 0.0f);
    EXPECT_NEAR(y[101], 0.5f * kStep, 1e-6f);
    EXPECT_EQ(y[580], 0.5f);
}

TEST(MonoMidiValueRamper, RampLengthFollowsTheDurationAndTheRate)
{
    Mono m;
    m.kit.prepare(2, 96000.0f); // 10 ms is now 960 samples
    m.ramper->setTargetValue(1.0f, 0);
    auto y = m.run(2048);
    EXPECT_NEAR(y[480], 0.5f, 1e-5f);
    EXPECT_EQ(y[960], 1.0f);

    m.ramper->setRampDurationInSeconds(0.0f); // one sample: a jump after the repeated sample
    m.ramper->setTargetValue(0.0f, 10);
    y = m.run(64);
    EXPECT_EQ(y[10], 1.0f);
    EXPECT_EQ(y[11], 0.0f);
}

TEST(MidiValueRamper, BuffersAreReadFromTheSubBlockOffset)
{
    Mono m;
    m.kit.block->setBlockBufferOffset(64);
    const BlockBus mono = m.ramper->getBuffer();
    EXPECT_EQ(mono.buffer, m.ramper->buffer.data);
    EXPECT_EQ(mono.channelBuffers, nullptr);
    EXPECT_EQ(mono.offset, 64u);
    EXPECT_EQ(mono.value, 0.0f);
    EXPECT_FALSE(m.ramper->shouldProcessPerVoice());

    Multi p;
    p.kit.block->setBlockBufferOffset(100);
    const BlockBus multi = p.ramper->getBuffer();
    EXPECT_EQ(multi.buffer, nullptr);
    EXPECT_EQ(multi.channelBuffers, p.ramper->buffers.channels);
    EXPECT_EQ(p.ramper->buffers.count, 16u);
    EXPECT_EQ(multi.offset, 100u);
    EXPECT_TRUE(p.ramper->shouldProcessPerVoice());
}

TEST(MultiMidiValueRamper, EachChannelRampsOnItsOwnAndTheOthersHoldTheirValue)
{
    Multi p;
    for (unsigned long c = 0; c < 16; ++c)
        std::fill_n(p.ramper->buffers.channels[c], 1024, -9.0f); // every channel must be written
    p.ramper->setTargetValue(4, 1.0f, 100);
    p.ramper->setTargetValue(15, 0.5f, 0);
    p.run(1024);

    const auto four = p.channel(4, 1024);
    EXPECT_EQ(four[100], 0.0f);
    EXPECT_NEAR(four[101], kStep, 1e-6f);
    EXPECT_EQ(four[580], 1.0f);
    const auto last = p.channel(15, 1024);
    EXPECT_NEAR(last[240], 0.25f, 1e-5f);
    EXPECT_EQ(last[480], 0.5f);
    for (unsigned long c : {0ul, 3ul, 5ul, 14ul})
        EXPECT_EQ(p.channel(c, 1024), std::vector<float>(1024, 0.0f)) << c;
    for (const auto& targets : p.ramper->pendingTargets)
        EXPECT_TRUE(targets.empty());
}

TEST(MultiMidiValueRamper, ChannelOutsideTheSixteenIsAProgrammingError)
{
    MultiMidiValueRamper r;
    EXPECT_THROW(r.setTargetValue(16, 1.0f, 0), std::out_of_range);
}

TEST(MultiMidiValueRamper, QueuingAndRampingDoNotAllocate)
{
    Multi p;
    AllocationGuard guard;
    for (unsigned long i = 0; i < 64; ++i)
        p.ramper->setTargetValue(i % 16, static_cast<float>(i) / 64.0f, i * 8);
    BlockDataPlaceholder none;
    p.kit.runBlock(512, [&] { p.ramper->processBlock(none, 512, {0, 1}); });
    EXPECT_EQ(guard.count(), 0u);
    EXPECT_EQ(p.kit.overBorrows(), 0u);
}
