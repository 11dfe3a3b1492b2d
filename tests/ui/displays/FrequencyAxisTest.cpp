/*
 * Checks the two mappings of a logarithmic frequency axis: a ramp of one frequency per column, and
 * the position of a given frequency within a width.
 */
#include "ui/displays/FrequencyAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Korvel::UI::FrequencyAxis;

TEST(FrequencyAxis, RampRunsInEqualSemitonesFromTheMinimumToOneStepBelowTheMaximum)
{
    const FrequencyAxis axis(20.0f, 20000.0f);
    std::vector<float> f(100);
    axis.fillRamp(f.data(), f.size());

    EXPECT_NEAR(f[0], 20.0f, 0.01f);
    EXPECT_NEAR(f[99], 18665.0f, 2.0f) << "20 Hz x 1000^(99/100)";
    // The common step is 1000^(1/100), about 1.0715.
    const float ratio = f[1] / f[0];
    for (std::size_t i = 1; i < f.size(); ++i)
        EXPECT_NEAR(f[i] / f[i - 1], ratio, 1e-4f) << i;

    // Any width: one frequency per pixel column, even far beyond one chunk of the response maths.
    std::vector<float> wide(5000);
    axis.fillRamp(wide.data(), wide.size());
    EXPECT_NEAR(wide.front(), 20.0f, 0.01f);
    EXPECT_NEAR(wide.back(), 20000.0f * std::pow(1000.0f, -1.0f / 5000.0f), 3.0f);
}

TEST(FrequencyAxis, PositionsDecadesLogarithmicallyAndNothingBelowZeroHertzLeftOfTheEdge)
{
    const FrequencyAxis axis(20.0f, 20000.0f);
    // Three decades share 600 units, 200 each: log10(100 / 20) * 200 = 139.79.
    EXPECT_NEAR(axis.position(100.0f, 600.0f), 139.79f, 0.01f);
    EXPECT_NEAR(axis.position(1000.0f, 600.0f), 339.79f, 0.01f);
    EXPECT_NEAR(axis.position(10000.0f, 600.0f), 539.79f, 0.01f);
    EXPECT_FLOAT_EQ(axis.position(20.0f, 600.0f), 0.0f);
    EXPECT_NEAR(axis.position(20000.0f, 600.0f), 600.0f, 1e-3f);
    // These have no usable logarithm. A NaN result would fail too, since NaN equals nothing.
    for (float f : {0.0f, -5.0f, std::nanf("")})
        EXPECT_EQ(axis.position(f, 600.0f), 0.0f) << f;
}
