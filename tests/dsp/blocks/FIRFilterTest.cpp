/*
 * Checks the moving-window filter sample by sample: its one-sample delay, its window scaling, the
 * history it keeps per channel and across calls, and its agreement with a plain summation. FirRig
 * filters a copy of the input in place through a kit that counts allocations; expected values come
 * from hand-worked lists, a formula or direct(). The history lives in the rig's filter, so the
 * order of run() calls within a test matters.
 */
#include "dsp/blocks/FIRFilter.h"

#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
struct FirRig
{
    explicit FirRig(int type = FIRFilter::Rectangular, unsigned long channels = 1)
        : filter(std::make_shared<FIRFilter>(type)), kit(filter, channels)
    {
    }

    std::vector<float> run(std::vector<float> x, unsigned long length, unsigned long channel = 0)
    {
        FIRFilterData data;
        // x is this call's own copy and is overwritten in place through this pointer, so the
        // caller's input survives.
        data.bus.buffer = x.data();
        data.length = length;
        // The bus is a single buffer; the state used is the range's channel.
        EXPECT_EQ(kit.runBlockCountingAllocations(
                      x.size(),
                      [&] {
                          // Both ends of the range are included, so {channel, channel} means one
                          // channel.
                          filter->processBlock(data, x.size(), {channel, channel, false});
                      }),
                  0u);
        return x;
    }

    // Must stay declared before kit, which is constructed from it.
    std::shared_ptr<FIRFilter> filter;
    BlockTestKit kit;
};

// Output k of a causal moving filter over the inputs before k.
std::vector<float> direct(const std::vector<float>& x, const std::vector<double>& taps)
{
    const std::size_t p = taps.size();
    std::vector<float> y(x.size());
    for (std::size_t k = 0; k < x.size(); ++k)
    {
        double sum = 0.0;
        // taps[0] meets the oldest input, x[k - p], and taps[p - 1] the newest, x[k - 1]. With p =
        // 4 and k = 2 only j = 2 and 3 count, reading x[0] and x[1]; inputs before the start are
        // taken as zero.
        for (std::size_t j = 0; j < p; ++j)
            if (k + j >= p) sum += taps[j] * x[k + j - p];
        y[k] = static_cast<float>(sum);
    }
    return y;
}
} // namespace

TEST(FIRFilter, RectangularMeanEntersOneSampleLate)
{
    FirRig rig;
    EXPECT_EQ(rig.run(step(6, 0), 4), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
    // The history carries over to the next call.
    EXPECT_EQ(rig.run({0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 4),
              (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f, 0.0f}));
}

TEST(FIRFilter, LengthsBelowTwoLeaveTheAudioAlone)
{
    FirRig rig;
    const auto x = uniformNoise(64, 3);
    EXPECT_EQ(rig.run(x, 0), x);
    EXPECT_EQ(rig.run(x, 1), x);
}

TEST(FIRFilter, HannWindowIsNormalisedToItsLength)
{
    const unsigned long p = 8;
    FirRig rig(FIRFilter::Hann);
    const auto y = rig.run(impulse(p + 2), p);
    // The impulse meets tap P - k at output k.
    EXPECT_EQ(y[0], 0.0f);
    // Tap 0 is zero, so y[8] is 0 too; the peak is y[4], where the cosine is -1: 0.8165 * 2 / 8 =
    // 0.204.
    for (unsigned long k = 1; k <= p; ++k)
        EXPECT_NEAR(y[k], 0.8165 * (1.0 - std::cos(2.0 * std::numbers::pi * (p - k) / p)) / p, 1e-6) << k;
}

TEST(FIRFilter, LongBlocksAndLongWindowsMatchTheDirectSum)
{
    // 4096 taps and 4096 new samples do not fit the history at once.
    for (unsigned long p : {2ul, 513ul, 4096ul})
    {
        SCOPED_TRACE(p);
        FirRig rig;
        const auto x = uniformNoise(2 * kPoolBufferSize, 11);
        // Two calls on one rig: the first p outputs of the tail depend on inputs from this call.
        std::vector<float> y = rig.run({x.begin(), x.begin() + kPoolBufferSize}, p);
        const auto tail = rig.run({x.begin() + kPoolBufferSize, x.end()}, p);
        y.insert(y.end(), tail.begin(), tail.end());
        const auto expected = direct(x, std::vector<double>(p, 1.0 / static_cast<double>(p)));
        for (std::size_t k = 0; k < y.size(); k += 97)
            ASSERT_NEAR(y[k], expected[k], 1e-4) << k;
    }
}

TEST(FIRFilter, ChannelsKeepTheirOwnHistoryAndClearingKeepsIt)
{
    FirRig rig(FIRFilter::Rectangular, 2);
    rig.run({1.0f, 1.0f}, 2, 0);
    rig.run({0.0f, 0.0f}, 2, 1);
    rig.filter->clear();
    // The mean of the two ones channel 0 saw before clear(); a wiped history would give 0.
    EXPECT_EQ(rig.run({0.0f}, 2, 0), std::vector<float>{1.0f});
    EXPECT_EQ(rig.run({0.0f}, 2, 1), std::vector<float>{0.0f});
    try
    {
        rig.run({0.0f}, 2, 2);
        FAIL() << "expected out_of_range";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_NE(std::string(e.what()).find("vector"), std::string::npos);
    }
}

VELTO_EXTREME_INPUT_CASE({"FIRFilter rectangular 16", [] { return std::make_shared<FIRFilter>(); },
                          [](ProcessBlock& block, BlockBus& bus, unsigned long n)
                          {
                              FIRFilterData data;
                              data.bus = bus;
                              data.length = 16;
                              static_cast<FIRFilter&>(block).processBlock(data, n, {0, 1, false});
                          }});
