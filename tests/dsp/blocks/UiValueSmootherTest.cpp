/*
 * Checks a smoother for displayed levels that jumps to a higher value at once and falls back
 * exponentially. Each smooth() call takes new values and the seconds elapsed, updates values() and
 * returns false once nothing moves any more. State carries over, so the calls on one smoother form
 * a timeline.
 */
#include "dsp/blocks/UiValueSmoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Korvel::DSP;

namespace
{
constexpr float kLowest = std::numeric_limits<float>::lowest();
}

TEST(UiValueSmoother, NewPeakAtOnceThenDecaysWithItsTimeConstant)
{
    for (bool decibels : {false, true})
    {
        SCOPED_TRACE(decibels);
        UiValueSmoother s(120.0f, decibels);
        const float peak = decibels ? 0.0f : 1.0f;
        const float quiet = decibels ? -200.0f : 0.0f;
        std::vector<float> x = {quiet, peak, quiet};
        EXPECT_TRUE(s.smooth(x.data(), 3, 0.016, kLowest));
        EXPECT_NEAR(s.values()[1], peak, 1e-5f);

        x[1] = quiet;
        // The time constant is given as 120 ms and the step in seconds, so 0.120 is exactly one of
        // them.
        EXPECT_TRUE(s.smooth(x.data(), 3, 0.120, kLowest));
        // One time constant later: 1/e, that is -8.69 dB.
        EXPECT_NEAR(s.values()[1], decibels ? 20.0f * std::log10(std::exp(-1.0f)) : std::exp(-1.0f), 1e-4f);
    }
}

TEST(UiValueSmoother, ReportsStopWhenSettled)
{
    UiValueSmoother s(120.0f, true);
    std::vector<float> x(64, -12.0f);
    EXPECT_TRUE(s.smooth(x.data(), x.size(), 0.016, kLowest));
    EXPECT_FALSE(s.smooth(x.data(), x.size(), 0.016, kLowest));
    EXPECT_FALSE(s.smooth(x.data(), x.size(), 0.016, kLowest));
    EXPECT_NEAR(s.values()[5], -12.0f, 1e-4f);
}

TEST(UiValueSmoother, FallingBelowTheFloorReportsOnceMore)
{
    UiValueSmoother s(120.0f, true);
    std::vector<float> x(8, -20.0f);
    s.smooth(x.data(), x.size(), 0.016, -100.0f);
    std::fill(x.begin(), x.end(), -300.0f);
    int reports = 0;
    // Each 0.05 s step lowers the level by 8.69 * 0.05 / 0.12, about 3.6 dB, so the 80 dB down to
    // the floor take about 23 updates; 200 only bounds the loop.
    for (int i = 0; i < 200 && !s.floorReached; ++i)
        reports += s.smooth(x.data(), x.size(), 0.05, -100.0f) ? 1 : 0;
    ASSERT_TRUE(s.floorReached);
    EXPECT_GT(reports, 0);
    // The update that crossed the floor reported; later ones below it report nothing.
    EXPECT_FALSE(s.smooth(x.data(), x.size(), 0.05, -100.0f));
    EXPECT_FALSE(s.smooth(x.data(), x.size(), 0.05, -100.0f));
}

TEST(UiValueSmoother, SilenceShowsAsTheLowestFloat)
{
    UiValueSmoother s(120.0f, true);
    std::vector<float> x(4, kLowest);
    s.smooth(x.data(), x.size(), 0.016, kLowest);
    // Compared exactly, since the logarithm of a zero level would be minus infinity, which is a
    // different value.
    EXPECT_EQ(s.values()[0], kLowest);
}
