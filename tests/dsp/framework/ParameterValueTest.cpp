#include "dsp/framework/BufferPool.h"
#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/DiscreteParameterValue.h"
#include "dsp/framework/ValueRamper.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
// Drives a bare ramper block by block and keeps every sample it wrote.
struct RamperRun
{
    RamperRun(float rampSeconds, float rate)
    {
        ramper.rampDuration = rampSeconds;
        ramper.init(1, rate);
        ramper.setTargetValue(0.0f, false);
    }
    // Returns whether the block reported a change.
    bool block(unsigned long n)
    {
        bool changed = false;
        ValueRamperData data;
        data.output = out.data();
        data.changedFlag = &changed;
        ramper.processBlock(data, n, {0, 0, false});
        samples.insert(samples.end(), out.begin(), out.begin() + static_cast<long>(n));
        return changed;
    }
    ValueRamper ramper;
    std::vector<float> out = std::vector<float>(kPoolBufferSize, -99.0f);
    std::vector<float> samples;
};

struct VisualizationLog : Visualizable::Listener
{
    void onVisualizationStarted(Visualizable* v) override { events.push_back({true, v}); }
    void onVisualizationEnded(Visualizable* v) override { events.push_back({false, v}); }
    std::vector<std::pair<bool, Visualizable*>> events;
};

// A continuous value with its own pool holding `arrays` 2-channel arrays.
struct ModulatedValue : ::testing::Test
{
    void SetUp() override
    {
        value.listener = &log;
        value.setBufferPool(pool);
        pool->request(0, 1, 2);
        pool->preProcess();
        value.init(2, 48000.0);
    }
    int freeArrays() const { return pool->arrays.top + 1; }

    std::shared_ptr<BufferPool<float>> pool = std::make_shared<BufferPool<float>>();
    ContinuousParameterValue value{Nullable<unsigned long>(7), 0.25f, 0.02f};
    VisualizationLog log;
};
} // namespace

TEST(ContinuousParameterValue, AFreshValueHoldsItsDefaultWithoutARampFromZero)
{
    ContinuousParameterValue value(Nullable<unsigned long>(3), 0.7f, 0.02f);
    value.init(2, 48000.0);
    value.process(64);
    // Settled from the start: blocks get the constant, or on request a buffer of it.
    EXPECT_TRUE(value.getValue(0).isConstant());
    EXPECT_EQ(value.getValue(0).value, 0.7f);
    const ValueContainer c = value.getValueAsBuffer(0);
    ASSERT_NE(c.buffer, nullptr);
    EXPECT_EQ(c.channelBuffers, nullptr);
    EXPECT_EQ(c.value, 0.7f);
    for (unsigned long i = 0; i < 64; ++i)
        ASSERT_EQ(c.buffer[i], 0.7f) << i;
    EXPECT_EQ(value.getRawValue(), 0.7f);
    EXPECT_EQ(value.getRampDuration(), 0.02f);
    EXPECT_EQ(value.id, Nullable<unsigned long>(3));
}

// A preset load and a host's first preparation set every value again before the first block, mostly to
// what it already holds: that is no ramp (a ramp from the output to itself left every such value unsettled
// for its whole length, and the blocks off their constant paths). Another value still ramps.
TEST(ContinuousParameterValue, SetAgainToWhatItHoldsBeforeTheFirstBlockItStaysSettled)
{
    const struct
    {
        const char* name;
        float set;
        int times;
        unsigned long rampedBlocks;
    } cases[] = {
        {"its own value", 0.7f, 1, 0}, {"its own value twice", 0.7f, 2, 0}, {"another value", 1.7f, 1, 15}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ContinuousParameterValue value(Nullable<unsigned long>(3), 0.7f, 0.02f); // 960 samples at 48 kHz
        value.init(1, 48000.0);
        for (int i = 0; i < c.times; ++i)
            value.setValue(c.set);
        unsigned long ramped = 0;
        for (int block = 0; block < 20; ++block)
        {
            value.process(64);
            if (!value.getValue(0).isConstant()) ++ramped;
        }
        EXPECT_EQ(ramped, c.rampedBlocks);
        EXPECT_EQ(value.getValue(0).value, c.set);
        EXPECT_TRUE(value.isSettled());
    }
}

// Settled while the tree is prepared, a value plays in its blocks what it would have played had its first
// block done the work: whatever was set before or after, a jump, a ramp or its own value again. Only a value
// that would ramp, or is modulated, is left to the blocks.
TEST(ContinuousParameterValue, SettledBeforeTheFirstBlockItPlaysWhatTheFirstBlockWouldHave)
{
    const float none = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        float setBefore, setAfter;
        bool modulated, settles;
    } cases[] = {
        {"fresh", none, none, false, true},
        {"its own value again", 0.7f, none, false, true},
        {"another value before", 1.7f, none, false, false},
        {"another value after", none, 1.7f, false, true},
        {"own value before, another after", 0.7f, -0.4f, false, true},
        {"modulated", none, none, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto pool = std::make_shared<BufferPool<float>>();
        pool->request(0, 2, 1);
        pool->preProcess();
        ContinuousParameterValue settled(Nullable<unsigned long>(3), 0.7f, 0.02f),
            plain(Nullable<unsigned long>(3), 0.7f, 0.02f);
        for (ContinuousParameterValue* v : {&settled, &plain})
        {
            v->setBufferPool(pool);
            v->init(1, 48000.0);
            if (!std::isnan(c.setBefore)) v->setValue(c.setBefore);
            if (c.modulated) v->startModulation(false);
        }
        EXPECT_EQ(settled.settleBeforeFirstBlock(256), c.settles);
        if (c.settles)
        {
            EXPECT_TRUE(settled.isSettled());
            const float* whole = settled.getValueAsBuffer(0).buffer;
            ASSERT_NE(whole, nullptr);
            for (unsigned long i = 0; i < kPoolBufferSize; ++i)
                ASSERT_EQ(whole[i], 0.7f) << i;
        }
        for (ContinuousParameterValue* v : {&settled, &plain})
            if (!std::isnan(c.setAfter)) v->setValue(c.setAfter);
        for (int block = 0; block < 20; ++block)
        {
            const unsigned long n = block == 0 ? 37 : 64;
            settled.process(n);
            plain.process(n);
            const ValueContainer a = settled.getValue(0), b = plain.getValue(0);
            ASSERT_EQ(a.value, b.value) << "block " << block;
            ASSERT_EQ(a.isConstant(), b.isConstant()) << "block " << block;
            for (unsigned long i = 0; i < n && !a.isConstant(); ++i)
                ASSERT_EQ(a.buffer[i], b.buffer[i]) << "block " << block << ", sample " << i;
            settled.postProcess(n);
            plain.postProcess(n);
        }
    }
}

TEST(ValueRamper, RampLengthIsComputedInFloat)
{
    struct Case
    {
        float seconds, rate;
        std::uint64_t expected;
    };
    const Case cases[] = {{0.02f, 48000.0f, 960}, {0.02f, 44100.0f, 882}, {0.0f, 48000.0f, 1},
                          {1e-6f, 48000.0f, 1},   {0.02f, 0.0f, 1},       {0.5f, 96000.0f, 48000}};
    for (const auto& c : cases)
    {
        ValueRamper r;
        r.rampDuration = c.seconds;
        r.init(2, c.rate);
        EXPECT_EQ(r.rampLength.load(), c.expected) << c.seconds << " s at " << c.rate;
        EXPECT_EQ(r.getNumChannels(), 1u);
    }
}

TEST(ValueRamper, RampIsContinuousAcrossBlockEdges)
{
    RamperRun run(0.1f, 1000.0f); // 100 samples
    run.block(16);
    run.ramper.setTargetValue(1.0f, true);
    for (int b = 0; b < 5; ++b)
        run.block(32);
    // The ramp starts by repeating the previous output (0) and reaches 1 after 100 samples.
    for (std::size_t k = 0; k < 160; ++k)
    {
        const float expected = k < 100 ? static_cast<float>(k) / 100.0f : 1.0f;
        ASSERT_NEAR(run.samples[16 + k], expected, 1e-5f) << k;
    }
}

TEST(ValueRamper, RetargetingRestartsAFullRampFromTheCurrentOutput)
{
    RamperRun run(0.1f, 1000.0f);
    run.block(1);
    run.ramper.setTargetValue(1.0f, true);
    run.block(50); // output 0 .. 0.49
    run.ramper.setTargetValue(0.0f, true);
    run.block(100);
    for (std::size_t k = 0; k < 100; ++k)
        ASSERT_NEAR(run.samples[51 + k], 0.49f - 0.49f * static_cast<float>(k) / 100.0f, 1e-5f) << k;

    // Setting the target a running ramp already heads for starts it over as well.
    run.ramper.setTargetValue(1.0f, true);
    run.block(10); // 0.0049 .. : restarts from 0.0049
    const float from = run.samples.back();
    run.ramper.setTargetValue(1.0f, true);
    run.block(2);
    EXPECT_NEAR(run.samples[run.samples.size() - 2], from, 1e-6f);
    EXPECT_NEAR(run.samples.back(), from + (1.0f - from) / 100.0f, 1e-6f);
}

TEST(ValueRamper, AnUnchangedTargetWritesNothing)
{
    RamperRun run(0.1f, 1000.0f);
    EXPECT_TRUE(run.block(64));
    EXPECT_FALSE(run.block(64));
    std::fill(run.out.begin(), run.out.end(), -5.0f);
    run.ramper.setTargetValue(0.0f, true); // what it already is, while no ramp runs
    EXPECT_FALSE(run.block(64));
    EXPECT_EQ(run.out[0], -5.0f); // the buffer was not rewritten
}

TEST(ValueRamper, ZeroRampTimeReachesTheTargetFromTheSecondSample)
{
    RamperRun run(0.0f, 48000.0f);
    run.block(8);
    run.ramper.setTargetValue(0.8f, true);
    run.block(8);
    EXPECT_EQ(run.samples[8], 0.0f); // repeats the previous output
    for (std::size_t i = 9; i < 16; ++i)
        EXPECT_EQ(run.samples[i], 0.8f);
    // Without a ramp the target is there from the first sample.
    run.ramper.setTargetValue(0.3f, false);
    run.block(8);
    EXPECT_EQ(run.samples[16], 0.3f);
}

TEST(ValueRamper, ABlockSizeChangeRefillsOnce)
{
    RamperRun run(0.02f, 48000.0f);
    EXPECT_TRUE(run.block(64));
    EXPECT_FALSE(run.block(64));
    EXPECT_TRUE(run.block(32));
    EXPECT_FALSE(run.block(32));
    EXPECT_TRUE(run.block(64));
}

TEST(ValueRamper, AWriterThreadConvergesToItsLastTarget)
{
    RamperRun run(0.001f, 48000.0f); // 48 samples
    std::atomic<bool> done{false};
    constexpr int kTargets = 20000;
    std::thread writer(
        [&]
        {
            for (int i = 1; i <= kTargets; ++i)
                run.ramper.setTargetValue(static_cast<float>(i), (i % 3) != 0);
            done.store(true);
        });
    std::vector<float> out(kPoolBufferSize);
    ValueRamperData data;
    data.output = out.data();
    while (!done.load())
        run.ramper.processBlock(data, 32, {0, 0, false});
    writer.join();
    for (int b = 0; b < 4; ++b)
        run.ramper.processBlock(data, 32, {0, 0, false});
    EXPECT_EQ(out[31], static_cast<float>(kTargets));
}

TEST(DiscreteParameterValue, HandsBlocksAConstant)
{
    DiscreteParameterValue value(2.0f);
    value.setValue(3.0f);
    const ValueContainer c = value.getValue(0);
    EXPECT_EQ(c.value, 3.0f);
    EXPECT_TRUE(c.isConstant());
    EXPECT_EQ(value.getRawValue(), 3.0f);
    EXPECT_EQ(value.getRampDuration(), 0.0f);
    EXPECT_EQ(value.getModulatedValue(), nullptr);
    EXPECT_TRUE(value.getExternalModulationValue(0).isConstant());
}

// A block that a ramp runs through comes as the ramp's buffer; the first block that holds the target
// throughout comes as a constant, with the same value the buffer would have held.
TEST(ContinuousParameterValue, RampsAsABufferAndSettlesIntoAConstant)
{
    ContinuousParameterValue value(Nullable<unsigned long>(3), 0.0f, 0.02f); // 960 samples at 48 kHz
    value.init(1, 48000.0);
    value.process(64);
    value.setValue(1.0f);
    unsigned long ramped = 0;
    float last = 0.0f;
    for (int block = 0; block < 20; ++block)
    {
        value.process(64);
        const ValueContainer c = value.getValue(0);
        if (c.isConstant())
        {
            EXPECT_EQ(c.value, 1.0f);
            EXPECT_NEAR(last, 1.0f, 1.01f / 960.0f) << "the ramp ended one step short of the target";
            continue;
        }
        ++ramped;
        EXPECT_EQ(c.value, c.buffer[0]);
        last = c.buffer[63];
    }
    EXPECT_EQ(ramped, 15u); // 960 / 64
}

TEST_F(ModulatedValue, LifeCycleTakesAndReturnsOnePoolArray)
{
    value.process(64);
    EXPECT_TRUE(value.getValue(0).isConstant());
    EXPECT_EQ(freeArrays(), 1);

    value.startModulation(true);
    value.process(64);
    EXPECT_EQ(freeArrays(), 0);
    const ValueContainer c = value.getValue(0);
    ASSERT_NE(c.channelBuffers, nullptr);
    EXPECT_EQ(c.channelBuffers, pool->arrays.all[0]->channels);
    for (unsigned long ch = 0; ch < 2; ++ch)
        for (unsigned long i = 0; i < 64; ++i)
            ASSERT_EQ(c.channelBuffers[ch][i], 0.25f);
    EXPECT_EQ(c.value, 0.25f);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_TRUE(log.events[0].first);
    EXPECT_EQ(value.value.state.load(), VisualizableValue::kShown);

    // Not per channel: one buffer, the array's first.
    value.startModulation(false);
    value.process(64);
    const ValueContainer mono = value.getValue(0);
    EXPECT_EQ(mono.channelBuffers, nullptr);
    EXPECT_EQ(mono.buffer, pool->arrays.all[0]->channels[0]);

    value.endModulation();
    value.process(64);
    EXPECT_EQ(freeArrays(), 1);
    EXPECT_EQ(value.value.state.load(), VisualizableValue::kEnded);
    EXPECT_EQ(log.events.size(), 1u); // the end is reported at post-process
    EXPECT_EQ(value.getValue(0).channelBuffers, nullptr);
    value.postProcess(64);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_FALSE(log.events[1].first);
    EXPECT_EQ(value.value.state.load(), VisualizableValue::kNotShown);
}

TEST_F(ModulatedValue, APoolRebuildWhileModulatedGivesAFreshArray)
{
    value.startModulation(true);
    value.process(64);
    ASSERT_EQ(freeArrays(), 0);
    pool->request(0, 3, 2);
    pool->preProcess();
    EXPECT_TRUE(value.isModulationActive());
    EXPECT_EQ(freeArrays(), 2);
    value.process(64);
    const ValueContainer c = value.getValue(0);
    bool fromNewPool = false;
    for (auto& a : pool->arrays.all)
        fromNewPool = fromNewPool || a->channels == c.channelBuffers;
    EXPECT_TRUE(fromNewPool);

    value.endModulation();
    value.process(64);
    EXPECT_EQ(freeArrays(), 3);
    EXPECT_EQ(pool->arrays.overBorrows, 0u);
}

TEST_F(ModulatedValue, StereoPublishesOneValueForEqualChannelsAndTwoOtherwise)
{
    value.startModulation(true);
    value.process(64);
    ValueContainer c = value.getValue(0);
    EXPECT_EQ(value.value.channelCount.load(), 1u);
    EXPECT_TRUE(value.value.changed.exchange(false)); // 0 -> 0.25
    EXPECT_EQ(value.value.values[0], 0.25f);

    // A node writes into channel 1 in place and publishes: two values; the next caller finds them shown.
    c = value.getValueToModulate(0);
    c.channelBuffers[1][0] = 0.75f;
    value.modulationWritten(1);
    EXPECT_FALSE(value.value.changed.load()) << "nothing is shown before the node wrote";
    value.publishModulation();
    EXPECT_EQ(value.value.channelCount.load(), 2u);
    EXPECT_TRUE(value.value.changed.exchange(false));
    EXPECT_EQ(value.value.values[1], 0.75f);
    EXPECT_EQ(value.getValue(0).channelBuffers[1][0], 0.75f);
    EXPECT_FALSE(value.value.changed.load());

    // Channels equal again: back to one value; the count change alone marks the change.
    value.process(64);
    value.getValue(0);
    EXPECT_EQ(value.value.channelCount.load(), 1u);
    EXPECT_TRUE(value.value.changed.exchange(false));
    value.getValue(0);
    EXPECT_FALSE(value.value.changed.load());
}

TEST_F(ModulatedValue, TheFirstCallerOfABlockReadsThisBlocksValue)
{
    value.startModulation(false);
    value.process(64);
    float* shared = value.getValue(0).buffer;
    shared[0] = 5.0f; // a node's in-place write
    EXPECT_EQ(value.getValue(0).value, 5.0f);
    value.setValue(0.25f);
    value.process(64);
    EXPECT_EQ(value.getValue(0).value, 0.25f);
}

// A node's read leaves the channels to it: one it writes whole (and says so) keeps what it wrote, one
// it fills reads the ramp, one it leaves alone is filled by the next reader; the published values are
// the ramp's until then. Last block's modulation never leaks into this one.
TEST_F(ModulatedValue, ANodeWritesOrFillsTheChannelsAndTheRestAreFilledForTheNextReader)
{
    value.startModulation(true);
    value.process(32);
    ValueContainer first = value.getValue(0);
    for (float* channel : {first.channelBuffers[0], first.channelBuffers[1]})
        std::fill(channel, channel + 32, 7.0f); // last block's modulation

    value.setValue(0.5f);
    value.process(32);
    const ValueContainer c = value.getValueToModulate(0);
    ASSERT_NE(c.channelBuffers, nullptr);
    const float* ramp = value.pendingSource(0);
    ASSERT_NE(ramp, nullptr);
    ASSERT_EQ(value.pendingSource(1), ramp);
    EXPECT_EQ(c.value, ramp[0]);
    EXPECT_EQ(value.value.values[0], ramp[0]) << "published from the ramp, not from last block's buffer";
    const std::vector<float> expected(ramp, ramp + 32);

    // Channel 0 written whole from the ramp; channel 1 left alone.
    for (int i = 0; i < 32; ++i)
        c.channelBuffers[0][i] = ramp[i] + 1.0f;
    value.modulationWritten(0);
    EXPECT_EQ(value.pendingSource(0), nullptr);

    const ValueContainer read = value.getValue(0);
    EXPECT_EQ(value.pendingSource(1), nullptr);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ(read.channelBuffers[0][i], expected[i] + 1.0f) << i;
        EXPECT_EQ(read.channelBuffers[1][i], expected[i]) << i;
    }

    // Next block: a node that fills a channel reads the ramp in its buffer.
    value.process(32);
    value.getValueToModulate(0);
    const float* again = value.pendingSource(1);
    ASSERT_NE(again, nullptr);
    value.fillPending(1);
    EXPECT_EQ(value.pendingSource(1), nullptr);
    EXPECT_TRUE(std::equal(again, again + 32, read.channelBuffers[1]));
    // A second node's read of the same block changes nothing.
    value.getValueToModulate(0);
    EXPECT_EQ(value.pendingSource(1), nullptr);
    EXPECT_NE(value.pendingSource(0), nullptr);
}

// A route that writes every channel alike in one go (beginWritingAlike, endWritingAlike) leaves what a route
// through getValueToModulate leaves; what a read hands out is kept for the block's later reads only until
// something changes it.
TEST_F(ModulatedValue, ARouteWritingAlikeInOneGoIsHandedOutUntilSomethingChangesIt)
{
    struct Case
    {
        const char* name;
        void (*change)(ContinuousParameterValue&);
        unsigned long voice; // the voice read afterwards
        float channel0, channel1;
        bool shared; // channel 1 handed out as channel 0's buffer
    };
    const Case cases[] = {
        {"nothing", [](ContinuousParameterValue&) {}, 0, 0.75f, 0.75f, true},
        {"another route writes channel 1",
         [](ContinuousParameterValue& v)
         {
             const ValueContainer c = v.getValueToModulate(0);
             std::fill(c.channelBuffers[1], c.channelBuffers[1] + 32, 0.5f);
             v.modulationWritten(1);
             v.modulationChannelsDiffer();
             v.publishModulation();
         },
         0, 0.75f, 0.5f, false},
        {"another route writes channel 0 alike",
         [](ContinuousParameterValue& v)
         {
             const float* from = nullptr;
             bool oneValue = false;
             float* dst = v.beginWritingAlike(0, 2, 0, 32, from, oneValue);
             ASSERT_NE(dst, nullptr);
             EXPECT_EQ(from, dst) << "the second route reads what the first wrote";
             EXPECT_FALSE(oneValue);
             for (int i = 0; i < 32; ++i)
                 dst[i] = from[i] - 0.5f;
             v.endWritingAlike();
         },
         0, 0.25f, 0.25f, true},
        {"the next block", [](ContinuousParameterValue& v) { v.process(32); }, 0, 0.25f, 0.25f, false},
        {"another voice", [](ContinuousParameterValue&) {}, 1, 0.25f, 0.25f, false},
    };
    value.startModulation(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        value.process(32);
        const float* from = nullptr;
        bool oneValue = false;
        float* dst = value.beginWritingAlike(0, 2, 0, 32, from, oneValue);
        ASSERT_NE(dst, nullptr);
        EXPECT_EQ(from, value.pendingSource(0)) << "read from the ramp until written";
        EXPECT_TRUE(oneValue) << "a settled value";
        std::fill(dst, dst + 32, 0.75f);
        value.endWritingAlike();
        EXPECT_EQ(value.pendingSource(0), nullptr);
        EXPECT_EQ(value.pendingSource(1), nullptr);
        EXPECT_FALSE(value.modulationHoldsOneValue(0));
        EXPECT_FALSE(value.modulationHoldsOneValue(1));
        EXPECT_EQ(value.value.values[0], 0.75f) << "published as one value";
        EXPECT_EQ(value.value.channelCount.load(), 1u);
        const ValueContainer first = value.getValue(0);
        ASSERT_NE(first.channelBuffers, nullptr);
        EXPECT_EQ(first.channelBuffers[0], dst);
        EXPECT_EQ(first.channelBuffers[1], dst);

        c.change(value);
        const ValueContainer read = value.getValue(c.voice);
        ASSERT_NE(read.channelBuffers, nullptr);
        EXPECT_EQ(read.value, c.channel0);
        EXPECT_EQ(read.channelBuffers[0][31], c.channel0);
        EXPECT_EQ(read.channelBuffers[1][31], c.channel1);
        EXPECT_EQ(read.channelBuffers[1] == read.channelBuffers[0], c.shared);
        // In place, as a node writes: the value handed out is the buffer's as it is.
        read.channelBuffers[0][0] = 3.0f;
        EXPECT_EQ(value.getValue(c.voice).value, 3.0f);
    }
}

// A route that writes each channel on its own in one go (beginWritingApart, endWritingApart): the channels
// read and publish as written, apart, each from its own buffer.
TEST_F(ModulatedValue, ARouteWritingApartInOneGoLeavesEachChannelItsOwn)
{
    value.startModulation(true);
    value.process(32);
    // A first route wrote alike: the second reads channel 0's samples on both channels.
    const float* from = nullptr;
    bool oneValue = false;
    float* alike = value.beginWritingAlike(0, 2, 0, 32, from, oneValue);
    ASSERT_NE(alike, nullptr);
    std::fill(alike, alike + 32, 0.75f);
    value.endWritingAlike();

    float* const* channels = value.beginWritingApart(0, 2, 0, 32);
    ASSERT_NE(channels, nullptr);
    EXPECT_FALSE(value.modulationChannelsAlike());
    for (unsigned long c = 0; c < 2; ++c)
    {
        EXPECT_EQ(value.pendingSource(c), nullptr);
        EXPECT_EQ(channels[c][31], 0.75f) << "channel " << c << " holds what the first route wrote";
        for (int i = 0; i < 32; ++i)
            channels[c][i] += c == 0 ? 0.125f : -0.125f;
    }
    value.endWritingApart();
    EXPECT_FALSE(value.modulationHoldsOneValue(0));
    EXPECT_FALSE(value.modulationHoldsOneValue(1));
    EXPECT_EQ(value.value.channelCount.load(), 2u) << "published apart";
    EXPECT_EQ(value.value.values[0], 0.875f);
    EXPECT_EQ(value.value.values[1], 0.625f);
    const ValueContainer read = value.getValue(0);
    ASSERT_NE(read.channelBuffers, nullptr);
    EXPECT_NE(read.channelBuffers[0], read.channelBuffers[1]);
    EXPECT_EQ(read.value, 0.875f);
    EXPECT_EQ(read.channelBuffers[1][0], 0.625f);

    // The next block starts from the ramp; a route reads it until it writes.
    value.process(32);
    channels = value.beginWritingApart(0, 2, 0, 32);
    ASSERT_NE(channels, nullptr);
    EXPECT_NE(value.pendingSource(1), nullptr);
    EXPECT_TRUE(value.modulationHoldsOneValue(1));
    value.endWritingApart();
    EXPECT_EQ(value.pendingSource(1), nullptr);
}

// Only the whole block of every channel, per channel, is written so: anything else is left to
// getValueToModulate(), with the block started all the same.
TEST_F(ModulatedValue, ARouteWritesAlikeInOneGoOnlyTheWholeBlockOfEveryChannel)
{
    struct Case
    {
        const char* name;
        bool perChannel;
        unsigned long channels, offset, n;
    };
    const Case cases[] = {{"one buffer for every channel", false, 2, 0, 32},
                          {"fewer channels", true, 1, 0, 32},
                          {"from an offset", true, 2, 8, 24},
                          {"a part of the block", true, 2, 0, 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        value.startModulation(c.perChannel);
        value.process(32);
        const float* from = nullptr;
        bool oneValue = false;
        EXPECT_EQ(value.beginWritingAlike(0, c.channels, c.offset, c.n, from, oneValue), nullptr);
        EXPECT_EQ(value.beginWritingApart(0, c.channels, c.offset, c.n), nullptr);
        EXPECT_NE(value.pendingSource(0), nullptr) << "the block started, nothing written";
        const ValueContainer read = value.getValue(0);
        EXPECT_EQ(read.value, 0.25f);
    }
    // Channels a route set apart are not written alike.
    value.startModulation(true);
    value.process(32);
    value.getValueToModulate(0);
    value.modulationChannelsDiffer();
    const float* from = nullptr;
    bool oneValue = false;
    EXPECT_EQ(value.beginWritingAlike(0, 2, 0, 32, from, oneValue), nullptr);
}

// A route that wrote channel 0 for every channel alike hands channel 0's buffer out for the others; a
// second route of the block gets real copies to write into, and a part of a block is copied at once.
TEST_F(ModulatedValue, ChannelsWrittenAlikeReadChannelZerosSamplesWithoutACopy)
{
    value.startModulation(true);
    value.process(32);
    ValueContainer c = value.getValueToModulate(0);
    for (int i = 0; i < 32; ++i)
        c.channelBuffers[0][i] = 0.5f + 0.01f * static_cast<float>(i);
    std::fill(c.channelBuffers[1], c.channelBuffers[1] + 32, -1.0f); // stale
    value.modulationWritten(0);
    ASSERT_TRUE(value.modulationWrittenAlike(1, 0, 32));
    EXPECT_EQ(value.pendingSource(1), nullptr);
    value.publishModulation();
    EXPECT_EQ(value.value.channelCount.load(), 1u) << "alike channels show as one value";
    EXPECT_EQ(value.value.values[0], 0.5f);

    const ValueContainer read = value.getValue(0);
    ASSERT_NE(read.channelBuffers, nullptr);
    EXPECT_EQ(read.channelBuffers[0], c.channelBuffers[0]);
    EXPECT_EQ(read.channelBuffers[1], c.channelBuffers[0]) << "channel 1 reads channel 0's buffer";

    // A second route writes channel 1 on its own: its buffer holds channel 0's samples first.
    const ValueContainer second = value.getValueToModulate(0);
    EXPECT_EQ(second.channelBuffers[1], c.channelBuffers[1]);
    EXPECT_TRUE(std::equal(c.channelBuffers[0], c.channelBuffers[0] + 32, second.channelBuffers[1]));
    second.channelBuffers[1][0] = 2.0f;
    value.modulationWritten(1);
    const ValueContainer after = value.getValue(0);
    EXPECT_EQ(after.channelBuffers[1][0], 2.0f);
    EXPECT_EQ(after.channelBuffers[0][0], 0.5f);

    // The next block starts from the ramp, nothing shared; a part of the block is not shared.
    value.process(32);
    c = value.getValueToModulate(0);
    EXPECT_NE(value.pendingSource(1), nullptr);
    EXPECT_NE(value.getValue(0).channelBuffers[1], c.channelBuffers[0]);
    value.process(32);
    value.getValueToModulate(0);
    EXPECT_FALSE(value.modulationWrittenAlike(1, 0, 16));
    EXPECT_FALSE(value.modulationWrittenAlike(1, 8, 24));
}

// Block after block, a route's publish shows what the channels hold: apart, two values; written alike (channel 1
// handed out as channel 0), one; a change of either the value or the count is marked, a repeat is not, and the
// first publish starts the display once.
TEST_F(ModulatedValue, PublishingShowsTheChannelsAsWrittenBlockAfterBlock)
{
    struct Block
    {
        float first, second; // the second channel's value; NaN: written alike
        unsigned long count;
        bool changed;
    };
    const float alike = std::numeric_limits<float>::quiet_NaN();
    const Block blocks[] = {{0.2f, 0.7f, 2, true},  {0.2f, alike, 1, true}, {0.2f, alike, 1, false},
                            {0.3f, alike, 1, true}, {0.3f, 0.3f, 1, false}, {0.3f, 0.4f, 2, true},
                            {0.3f, 0.4f, 2, false}, {0.5f, alike, 1, true}};
    value.startModulation(true);
    for (const Block& b : blocks)
    {
        SCOPED_TRACE(testing::Message() << "block " << (&b - blocks));
        value.process(32);
        const ValueContainer c = value.getValueToModulate(0);
        std::fill(c.channelBuffers[0], c.channelBuffers[0] + 32, b.first);
        value.modulationWritten(0);
        if (std::isnan(b.second))
            ASSERT_TRUE(value.modulationWrittenAlike(1, 0, 32));
        else
        {
            std::fill(c.channelBuffers[1], c.channelBuffers[1] + 32, b.second);
            value.modulationWritten(1);
        }
        value.value.changed.store(false);
        value.publishModulation();
        EXPECT_EQ(value.value.channelCount.load(), b.count);
        EXPECT_EQ(value.value.changed.load(), b.changed);
        EXPECT_EQ(value.value.values[0], b.first);
        if (b.count == 2) EXPECT_EQ(value.value.values[1], b.second);
        EXPECT_EQ(value.value.state.load(), VisualizableValue::kShown);
    }
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_TRUE(log.events[0].first);
}

TEST_F(ModulatedValue, ANewVoiceRefillsTheBuffers)
{
    value.startModulation(false);
    value.process(16);
    float* shared = value.getValue(0).buffer;
    shared[3] = 9.0f;
    EXPECT_EQ(value.getValue(0).buffer[3], 9.0f);
    EXPECT_EQ(value.getValue(1).buffer[3], 0.25f);
}

TEST_F(ModulatedValue, SteadyStateAllocatesNothing)
{
    value.startModulation(true);
    for (int warm = 0; warm < 2; ++warm)
    {
        value.process(64);
        value.getValue(0).channelBuffers[1][0] = 0.5f;
        value.getValue(0);
        value.postProcess(64);
    }
    log.events.reserve(16);
    Korvel::Test::AllocationGuard guard;
    for (int b = 0; b < 8; ++b)
    {
        value.setValue(b % 2 == 0 ? 1.0f : 0.0f);
        value.process(64);
        value.getValue(0).channelBuffers[1][0] = 0.5f;
        value.getValue(0);
        value.getValue(1);
        value.postProcess(64);
    }
    value.endModulation();
    value.process(64);
    value.getValue(0);
    value.postProcess(64);
    EXPECT_EQ(guard.count(), 0u);
}
