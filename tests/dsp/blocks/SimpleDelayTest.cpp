/*
 * Checks a per-channel delay line that works in place and carries its history from one
 * processBlock call to the next. Delay couples one block with a kit and sends a vector through
 * channel 0, so successive call()s on one Delay form a continuous stream. Expected values are
 * exact, because samples are moved and not recomputed. The last case hands the block to the
 * extreme-input checks.
 */
#include "dsp/blocks/SimpleDelay.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
struct Delay
{
    explicit Delay(unsigned long capacity = 5000, unsigned long channels = 1)
        : block(std::make_shared<SimpleDelay>(capacity)), kit(block, channels)
    {
    }

    // One call on channel 0 of a single-buffer bus.
    std::vector<float> call(std::vector<float> x, unsigned long d)
    {
        SimpleDelayData data;
        // The bus points at the by-value argument, so the block overwrites this copy and the
        // caller's samples stay as they were.
        data.bus.buffer = x.data();
        data.delaySamples = d;
        EXPECT_EQ(kit.runBlockCountingAllocations(x.size(),
                                                  [&] {
                                                      block->processBlock(data, x.size(), {0, 0});
                                                  }),
                  0u);
        return x;
    }

    // Declared before kit because members are initialised in declaration order and kit's
    // initialiser reads block.
    std::shared_ptr<SimpleDelay> block;
    BlockTestKit kit;
};
} // namespace

TEST(SimpleDelay, StreamIsDelayedByWholeSamples)
{
    const auto x = uniformNoise(400, 8);
    // The delays cover none at all, some shorter and some longer than a call, and 904, which
    // exceeds the 400-sample signal so that only zeros come out.
    for (unsigned long d : {0ul, 1ul, 3ul, 64ul, 904ul})
        for (unsigned long chunk : {1ul, 4ul, 64ul, 400ul})
        {
            SCOPED_TRACE(::testing::Message() << "d " << d << ", chunk " << chunk);
            Delay delay;
            std::vector<float> y;
            for (unsigned long p = 0; p < x.size(); p += chunk)
            {
                const auto out = delay.call({x.begin() + p, x.begin() + std::min(p + chunk, x.size())}, d);
                y.insert(y.end(), out.begin(), out.end());
            }
            for (unsigned long i = 0; i < x.size(); ++i)
                ASSERT_EQ(y[i], i < d ? 0.0f : x[i - d]) << i;
        }
}

TEST(SimpleDelay, SecondCallStartsWithTheLastThreeInputs)
{
    Delay delay;
    EXPECT_EQ(delay.call({1, 2, 3, 4}, 3), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(delay.call({5, 6, 7, 8}, 3), (std::vector<float>{2, 3, 4, 5}));
}

TEST(SimpleDelay, ChangeOfDelayIsNotSmoothed)
{
    // Pinned: the history step still starts at the previous call's length, so the output jumps.
    Delay delay;
    EXPECT_EQ(delay.call({1, 2, 3, 4}, 3), (std::vector<float>{0, 0, 0, 1}));
    // With a steady delay of 5 this call would give 0, 1, 2, 3. The fourth call is back in step:
    // input 13 yields 8, five samples earlier.
    EXPECT_EQ(delay.call({5, 6, 7, 8}, 5), (std::vector<float>{2, 3, 4, 0}));
    EXPECT_EQ(delay.call({9, 10, 11, 12}, 5), (std::vector<float>{0, 5, 6, 7}));
    EXPECT_EQ(delay.call({13, 14, 15, 16}, 5), (std::vector<float>{8, 9, 10, 11}));
}

TEST(SimpleDelay, DelayBeyondTheCapacityIsShortenedNotWrittenPastTheEnd)
{
    Delay delay(8);
    delay.call({1, 2, 3, 4}, 6);
    // 8 samples of history hold at most 4 of delay for 4-sample calls.
    EXPECT_EQ(delay.call({5, 6, 7, 8}, 6), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(delay.call(std::vector<float>(9, 1.0f), 0),
              std::vector<float>(9, 1.0f)); // longer than the store
}

TEST(SimpleDelay, ChannelsAreIndependentAndInitClears)
{
    auto block = std::make_shared<SimpleDelay>(100);
    BlockTestKit kit(block, 2);
    TestAudio audio(3, 4);
    audio.set(0, {1, 2, 3, 4});
    audio.set(1, {5, 6, 7, 8});
    SimpleDelayData data;
    data.bus = audio.bus();
    data.delaySamples = 2;
    kit.runBlock(4, [&] { block->processBlock(data, 4, {0, 1}); });
    EXPECT_EQ(audio.data[0], (std::vector<float>{0, 0, 1, 2}));
    EXPECT_EQ(audio.data[1], (std::vector<float>{0, 0, 5, 6}));

    // Two channels are prepared at this point, so index 2 is out of range; the same call at the
    // end passes with three.
    EXPECT_THROW(block->clear(2), std::out_of_range);
    kit.prepare(3, 48000.0f); // one more channel; every history cleared
    audio.set(2, {9, 9, 9, 9});
    // Channel 0 now holds its own output {0, 0, 1, 2} as input. Delayed by 2 over a cleared
    // history it gives four zeros; the old history would put 3, 4 in front.
    kit.runBlock(4, [&] { block->processBlock(data, 4, {0, 2}); });
    EXPECT_EQ(audio.data[0], (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(audio.data[2], (std::vector<float>{0, 0, 9, 9}));
    block->clear(2);
}

namespace
{
ExtremeInputCase simpleDelayCase()
{
    return {"SimpleDelay", [] { return std::make_shared<SimpleDelay>(5000); },
            [](ProcessBlock& b, BlockBus& bus, unsigned long n)
            {
                SimpleDelayData data;
                data.bus = bus;
                data.delaySamples = 100;
                static_cast<SimpleDelay&>(b).processBlock(data, n, {0, b.getNumChannels() - 1});
            }};
}
} // namespace

VELTO_EXTREME_INPUT_CASE({simpleDelayCase()});
