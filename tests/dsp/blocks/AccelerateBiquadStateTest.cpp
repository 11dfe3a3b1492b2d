#include "dsp/blocks/AccelerateBiquadState.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace Korvel::DSP;

TEST(AccelerateBiquadState, AHistoryIsKeptOnlyStrictlyBetweenItsBoundsAndInSinglePrecision)
{
    // What a history keeps between sub-blocks, the vector layer's pair passes included: its value rounded to
    // single precision, or 0 unless that magnitude lies strictly between 1e-15 and 1e15. Values at and around
    // both bounds (as doubles that round onto them too), zeros, subnormals, infinities and NaN.
    const auto expected = [](double x)
    {
        const float v = static_cast<float>(x);
        const float m = std::fabs(v);
        return (m > 1.0e-15f && m < 1.0e15f) ? static_cast<double>(v) : 0.0;
    };
    const float low = 1.0e-15f, high = 1.0e15f;
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -0.5,
                                  0.1,
                                  low,
                                  -low,
                                  std::nextafter(low, 1.0f),
                                  std::nextafter(low, 0.0f),
                                  high,
                                  -high,
                                  std::nextafter(high, 0.0f),
                                  -std::nextafter(high, 0.0f),
                                  std::nextafter(high, 2e15f),
                                  static_cast<double>(low) * (1.0 + 1e-12), // rounds onto the bound
                                  static_cast<double>(high) * (1.0 - 1e-12),
                                  1e-300,
                                  std::numeric_limits<float>::denorm_min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<float>::max(),
                                  1e300,
                                  inf,
                                  -inf,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN()};
    for (double x : values)
    {
        const double got = AccelerateBiquadState<double>::kept(x);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected(x))) << x;
    }

    // clearBadStateValue keeps each of the four the same way.
    AccelerateBiquadState<double> state(8);
    state.input.data[0] = 1e-16;
    state.input.data[1] = 0.25;
    state.output.data[0] = -3e15;
    state.output.data[1] = 1.0 / 3.0;
    state.clearBadStateValue();
    EXPECT_EQ(state.input.data[0], 0.0);
    EXPECT_EQ(state.input.data[1], 0.25);
    EXPECT_EQ(state.output.data[0], 0.0);
    EXPECT_EQ(state.output.data[1], static_cast<double>(1.0f / 3.0f));
}
