/*
 * Checks a sample-and-hold with a delay of one trigger: a trigger puts out the value taken at the
 * trigger before it and takes a new one from the first channel's input. The value waiting to be
 * put out survives from block to block, so the tests run several blocks on one instance. They
 * cover equal and separate triggers per channel, both channel orders, and output written over the
 * input.
 */
#include "dsp/blocks/SampleAndHold.h"

#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
// A trigger signal that crosses 0.5 upwards exactly at the given positions.
std::vector<float> crossingsAt(unsigned long n, std::vector<unsigned long> at)
{
    // An empty list gives silence. Positions must be below n, since the write is unchecked.
    // Neighbouring positions such as 20 and 21 make one crossing, because the signal does not fall
    // back in between.
    std::vector<float> x(n, 0.0f);
    for (unsigned long p : at)
        x[p] = 1.0f;
    return x;
}

// Keeps the block and its output across runs; the default range covers both channels, the last one
// included.
struct Hold
{
    explicit Hold(unsigned long channels = 2) : block(std::make_shared<SampleAndHold>()), kit(block, channels)
    {
    }

    void run(TestAudio& input, TestParameter trigger, unsigned long n, Range<unsigned long> range = {0, 1})
    {
        SampleAndHoldData data;
        data.input = input.bus();
        data.output = out.bus();
        data.trigger = trigger.make<Requirement::Optional>();
        kit.runBlock(n, [&] { block->processBlock(data, n, range); });
    }

    std::shared_ptr<SampleAndHold> block;
    BlockTestKit kit;
    TestAudio out{2};
};
} // namespace

TEST(SampleAndHold, OutputsTheValueSampledAtThePreviousTrigger)
{
    Hold h;
    TestAudio input(2);
    input.set(0, ramp(10, 100.0f, 1.0f)); // the first channel is the one sampled
    input.set(1, ramp(10, -50.0f, 1.0f));

    h.run(input, TestParameter::shared(crossingsAt(10, {3, 7})), 10);
    // The trigger at 3 puts out the initial 0 and takes 103; the one at 7 puts out 103 and takes
    // 107, which does not appear until the next block.
    const std::vector<float> first = {0, 0, 0, 0, 0, 0, 0, 103, 103, 103};
    for (unsigned long c : {0ul, 1ul})
        EXPECT_EQ(std::vector<float>(h.out.channel(c), h.out.channel(c) + 10), first) << "channel " << c;

    input.set(0, ramp(10, 200.0f, 1.0f));
    h.run(input, TestParameter::shared(crossingsAt(10, {2})), 10);
    const std::vector<float> second = {103, 103, 107, 107, 107, 107, 107, 107, 107, 107};
    EXPECT_EQ(std::vector<float>(h.out.channel(1), h.out.channel(1) + 10), second);

    h.block->clearBlock(1);
    // The trigger at 2 also took 202, but the held value reported is the one being put out, 107.
    EXPECT_EQ(h.block->getHeld(0), 107.0f);
    EXPECT_EQ(h.block->getHeld(1), 0.0f);
    h.block->clearBlock();
    EXPECT_EQ(h.block->getHeld(0), 0.0f);
}

TEST(SampleAndHold, ChannelsWithTheSameTriggersStayEqualWhateverTheRangeOrder)
{
    // In reverse order channel 1 runs first. From the second block on, the value carried over is
    // no longer the initial 0, so a channel that replaced it before the other had read it would
    // make them differ.
    for (bool reversed : {false, true})
    {
        Hold h;
        TestAudio input(2);
        for (int block = 0; block < 3; ++block)
        {
            input.set(0, uniformNoise(64, 7 + block));
            h.run(input, TestParameter::shared(crossingsAt(64, {5, 20, 21, 40})), 64, {0, 1, reversed});
            for (unsigned long i = 0; i < 64; ++i)
                ASSERT_EQ(h.out.channel(0)[i], h.out.channel(1)[i]) << "reversed " << reversed << " at " << i;
        }
    }
}

TEST(SampleAndHold, ChannelsKeepTheirOwnTriggers)
{
    Hold h;
    TestAudio input(2);
    input.set(0, ramp(8, 1.0f, 1.0f));
    h.run(input, TestParameter::perChannel({crossingsAt(8, {1, 4}), crossingsAt(8, {6})}), 8);
    EXPECT_EQ(std::vector<float>(h.out.channel(0), h.out.channel(0) + 8),
              (std::vector<float>{0, 0, 0, 0, 2, 2, 2, 2}));
    // The second channel's one trigger takes what the first channel held before the block.
    EXPECT_EQ(std::vector<float>(h.out.channel(1), h.out.channel(1) + 8), std::vector<float>(8, 0.0f));
    h.run(input, TestParameter::perChannel({crossingsAt(8, {}), crossingsAt(8, {3})}), 8);
    // 5 is the input at sample 4, where the first channel last triggered. The second channel's own
    // trigger at 6 saw 7, and that is not what it puts out.
    EXPECT_EQ(h.out.channel(1)[3], 5.0f);
}

VELTO_EXTREME_INPUT_CASE({"SampleAndHold", [] { return std::make_shared<SampleAndHold>(); },
                          [](ProcessBlock& b, BlockBus& bus, unsigned long n)
                          {
                              // Samples and triggers on the signal itself, in place.
                              SampleAndHoldData data;
                              data.input = bus;
                              data.output = bus;
                              data.trigger.channelBuffers = bus.channelBuffers;
                              data.trigger.offset = bus.offset;
                              data.trigger.isSet = true;
                              static_cast<SampleAndHold&>(b).processBlock(data, n, {0, 1});
                          }});

TEST(SampleAndHold, SamplingItsOwnOutputBufferGivesTheSameResult)
{
    Hold apart, inPlace;
    TestAudio input(2), shared(2);
    const auto trigger = crossingsAt(16, {2, 9, 10});
    for (int block = 0; block < 2; ++block)
    {
        input.set(0, uniformNoise(16, 3 + block));
        // Refilled for each block, because the run before wrote its output over this input.
        shared.set(0, uniformNoise(16, 3 + block));
        apart.run(input, TestParameter::shared(trigger), 16);
        SampleAndHoldData data;
        data.input = shared.bus();
        data.output = shared.bus();
        auto t = TestParameter::shared(trigger);
        data.trigger = t.make<Requirement::Optional>();
        inPlace.kit.runBlock(16, [&] { inPlace.block->processBlock(data, 16, {0, 1}); });
        // Both channels sample channel 0's input, which the output replaces here, so its values
        // must be taken before they are overwritten.
        for (unsigned long c : {0ul, 1ul})
            for (unsigned long i = 0; i < 16; ++i)
                ASSERT_EQ(shared.channel(c)[i], apart.out.channel(c)[i])
                    << "block " << block << " channel " << c;
    }
}
