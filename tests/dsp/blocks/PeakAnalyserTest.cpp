/*
 * Checks the peak block in its two output forms: rectified channels written to a bus of channels,
 * or one buffer holding the largest magnitude over a channel range. Both forms use the same block
 * and data record; only the output bus is swapped between the runs. The extreme-input case at the
 * end runs the block in place, with input and output on one bus.
 */
#include "dsp/blocks/PeakAnalyser.h"

#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

TEST(PeakAnalyser, RectifiesPerChannelOrTakesTheMaximumOverChannels)
{
    auto block = std::make_shared<PeakAnalyser>();
    BlockTestKit kit(block, 3);
    TestAudio in(3);
    in.set(0, {0.5f, -0.1f, 0.0f, -2.0f});
    in.set(1, {-0.7f, 0.2f, -0.3f, 1.0f});
    in.set(2, {0.1f, 0.1f, 0.4f, -1.5f});

    // Rectified samples cannot be negative, so the -9 fill would expose a sample that was left
    // unwritten.
    TestAudio perChannel(3, kPoolBufferSize, -9.0f);
    PeakAnalyserData data;
    data.input = in.bus();
    data.output = perChannel.bus();
    EXPECT_EQ(kit.runBlockCountingAllocations(4, [&] { block->processBlock(data, 4, {0, 2, false}); }), 0u);
    EXPECT_EQ(perChannel.data[1][0], 0.7f);
    EXPECT_EQ(perChannel.data[0][3], 2.0f);

    const struct
    {
        Range<unsigned long> range;
        std::vector<float> expected;
    } rows[] = {
        {{0, 2, false}, {0.7f, 0.2f, 0.4f, 2.0f}},
        {{0, 0, false}, {0.5f, 0.1f, 0.0f, 2.0f}},
        // A range that does not start at channel 0 still starts from its first channel, not from
        // whatever the output buffer held.
        {{1, 2, false}, {0.7f, 0.2f, 0.4f, 1.5f}},
        {{1, 2, true}, {0.7f, 0.2f, 0.4f, 1.5f}},
    };
    for (const auto& row : rows)
    {
        // 99 is larger than any input magnitude, so a maximum that took in the old contents would
        // come out as 99.
        std::vector<float> out(4, 99.0f);
        // A fresh bus drops the channel pointers of the first run; with the single buffer set
        // instead, the channels are merged.
        data.output = BlockBus();
        data.output.buffer = out.data();
        kit.runBlock(4, [&] { block->processBlock(data, 4, row.range); });
        EXPECT_EQ(out, row.expected) << row.range.first << ".." << row.range.last;
    }
    EXPECT_EQ(kit.overBorrows(), 0u);
}

VELTO_EXTREME_INPUT_CASE({"PeakAnalyser", [] { return std::make_shared<PeakAnalyser>(); },
                          [](ProcessBlock& block, BlockBus& bus, unsigned long n)
                          {
                              PeakAnalyserData data;
                              data.input = bus;
                              data.output = bus;
                              static_cast<PeakAnalyser&>(block).processBlock(data, n, {0, 1, false});
                          }});
