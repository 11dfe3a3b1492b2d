/*
 * Checks a block that writes, per channel, the sample positions of triggers in its input, found
 * either as impulses or as upward zero crossings. Finder joins a block, its kit and the result
 * lists, and run() sends one signal through one channel. In crossing mode the block remembers the
 * end of the previous call, so successive runs on one Finder continue a signal. The lists belong
 * to the caller and are reserved before processing.
 */
#include "dsp/blocks/TriggerFinder.h"

#include "support/AllocationGuard.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
using Positions = std::vector<unsigned long>;

struct Finder
{
    Finder(int mode, bool centre, unsigned long channels = 1)
        : block(std::make_shared<TriggerFinder>(mode, centre)), kit(block, channels)
    {
        // Gives result one list per channel, which run() relies on when it indexes
        // result[channel], and sets room aside so that processing can add positions without
        // allocating.
        TriggerFinder::reserveTriggerLists(result, channels);
    }

    // Processes x as one block on the given channel alone and returns a copy of its positions.
    Positions run(const std::vector<float>& x, unsigned long channel = 0)
    {
        auto values = TestParameter::shared(x);
        TriggerFinderData data;
        data.input = values.make<Requirement::Optional>();
        data.triggers = &result;
        kit.runBlock(x.size(), [&] { block->processBlock(data, x.size(), {channel, channel}); });
        return result[channel];
    }

    std::shared_ptr<TriggerFinder> block;
    BlockTestKit kit;
    std::vector<Positions> result;
};
} // namespace

TEST(TriggerFinder, FindsImpulsesAndUpwardCrossings)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Impulses keeps a positive sample that no later one in the block exceeds: in {0.5, 0, 2, 0,
    // 1, 0} the 2 rules out the 0.5, while the 1 has only 0 after it. Equal peaks all count, hence
    // {0, 3, 6}. ZeroCrossings reports a non-negative sample that follows a negative one, so -1 to
    // 0 at index 5 counts; centring moves the threshold to 0.5.
    const struct
    {
        const char* what;
        int mode;
        bool centre;
        std::vector<float> x;
        Positions expected;
    } rows[] = {
        {"impulse train", TriggerFinder::Impulses, false, {1, 0, 0, 1, 0, 0, 1, 0}, {0, 3, 6}},
        {"each impulse is the largest of what follows",
         TriggerFinder::Impulses,
         false,
         {0.5f, 0, 2, 0, 1, 0},
         {2, 4}},
        {"silence", TriggerFinder::Impulses, false, {0, 0, 0, 0}, {}},
        {"negative impulses do not count", TriggerFinder::Impulses, false, {-1, 0, -1, 0}, {}},
        {"NaN is never a maximum", TriggerFinder::Impulses, false, {nan, 0, 1, 0}, {2}},
        {"upward crossings only",
         TriggerFinder::ZeroCrossings,
         false,
         {-1, 1, 1, -1, -1, 0, -2, 3},
         {1, 5, 7}},
        {"centred around 0.5",
         TriggerFinder::ZeroCrossings,
         true,
         {0.2f, 0.6f, 0.9f, 0.1f, 0.5f, 0.4f},
         {1, 4}},
        {"centred phase ramp wrapping",
         TriggerFinder::ZeroCrossings,
         true,
         {0.25f, 0.45f, 0.65f, 0.85f, 0.05f},
         {2}},
    };
    for (const auto& r : rows)
    {
        // A new Finder per row keeps the last sample of one row from acting as the predecessor of
        // the next.
        Finder f(r.mode, r.centre);
        EXPECT_EQ(f.run(r.x), r.expected) << r.what;
    }
}

TEST(TriggerFinder, CrossingBetweenTwoBlocksIsFoundAtTheStartOfTheSecond)
{
    Finder f(TriggerFinder::ZeroCrossings, true);
    // The opening 0.7 is no crossing, since nothing below 0.5 came before it; the closing 0.4 is
    // what the next block is compared with.
    EXPECT_EQ(f.run({0.7f, 0.9f, 0.2f, 0.4f}), Positions{}); // ends below 0.5
    EXPECT_EQ(f.run({0.6f, 0.8f, 0.9f, 0.95f}), Positions{0});
    EXPECT_EQ(f.run({0.6f, 0.8f}), Positions{}) << "already above: no crossing";
    EXPECT_EQ(f.run({0.5f, 0.1f}), Positions{}) << "0.5 counts as non-negative, so no crossing either";
}

TEST(TriggerFinder, UnsetInputFindsNothingAndChannelsAreIndependent)
{
    Finder f(TriggerFinder::ZeroCrossings, false, 2);
    f.result[1] = {42};
    TriggerFinderData data;
    data.triggers = &f.result;
    f.kit.runBlock(4, [&] { f.block->processBlock(data, 4, {0, 1}); });
    EXPECT_TRUE(f.result[0].empty());
    EXPECT_TRUE(f.result[1].empty()) << "stale positions are replaced";

    // Channel 0 rises at samples 1 and 3. Channel 1 only falls, and its opening 1 has no negative
    // predecessor.
    auto both = TestParameter::perChannel({{-1, 1, -1, 1}, {1, 1, -1, -1}});
    data.input = both.make<Requirement::Optional>();
    f.kit.runBlock(4, [&] { f.block->processBlock(data, 4, {0, 1}); });
    EXPECT_EQ(f.result[0], (Positions{1, 3}));
    EXPECT_EQ(f.result[1], Positions{});
}

TEST(TriggerFinder, SteadyStateDoesNotAllocateEvenWithATriggerAtEverySample)
{
    Finder f(TriggerFinder::Impulses, false, 2);
    std::vector<float> ones(kPoolBufferSize, 1.0f);
    auto values = TestParameter::shared(ones);
    TriggerFinderData data;
    data.input = values.make<Requirement::Optional>();
    data.triggers = &f.result;
    const auto allocations =
        f.kit.runBlockCountingAllocations(kPoolBufferSize,
                                          [&] {
                                              f.block->processBlock(data, kPoolBufferSize, {0, 1});
                                          });
    EXPECT_EQ(allocations, 0u);
    // Equal values all count as maxima, so a block of ones gives the longest list a block can
    // produce, one position per sample.
    EXPECT_EQ(f.result[1].size(), kPoolBufferSize);
    EXPECT_EQ(f.kit.overBorrows(), 0u);
}

namespace
{
// Trigger lists for both extreme-input cases, reserved for two channels. They are static because
// TriggerFinderData holds only a pointer to them, so they must outlive each processing call.
std::vector<std::vector<unsigned long>>& extremeTriggers()
{
    static std::vector<std::vector<unsigned long>> lists = []
    {
        std::vector<std::vector<unsigned long>> l;
        TriggerFinder::reserveTriggerLists(l, 2);
        return l;
    }();
    return lists;
}
} // namespace

VELTO_EXTREME_INPUT_CASE({"TriggerFinder",
                          []
                          {
                              // The first call builds and reserves the lists; making it in the
                              // factory keeps that allocation out of the processing step.
                              extremeTriggers();
                              return std::make_shared<TriggerFinder>(TriggerFinder::ZeroCrossings, true);
                          },
                          [](ProcessBlock& b, BlockBus& bus, unsigned long n)
                          {
                              TriggerFinderData data;
                              data.input.channelBuffers = bus.channelBuffers;
                              data.input.offset = bus.offset;
                              // The input is assembled by hand from the bus, so it must be marked
                              // as set; an unset input would merely empty the lists.
                              data.input.isSet = true;
                              data.triggers = &extremeTriggers();
                              static_cast<TriggerFinder&>(b).processBlock(data, n, {0, 1});
                          }});
VELTO_EXTREME_INPUT_CASE({"TriggerFinder impulses",
                          []
                          {
                              extremeTriggers();
                              return std::make_shared<TriggerFinder>(TriggerFinder::Impulses, false);
                          },
                          [](ProcessBlock& b, BlockBus& bus, unsigned long n)
                          {
                              TriggerFinderData data;
                              data.input.channelBuffers = bus.channelBuffers;
                              data.input.offset = bus.offset;
                              data.input.isSet = true;
                              data.triggers = &extremeTriggers();
                              static_cast<TriggerFinder&>(b).processBlock(data, n, {0, 1});
                          }});
