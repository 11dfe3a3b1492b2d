/*
 * Compares pairs of floats with approximatelyEqual, taking the expected answers from one table.
 * The pairs sit just inside and just outside the tolerance, near 1, near 1000 and near zero, and
 * then cover infinities and NaN.
 */
#include "plugin/model/ApproximatelyEqual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Korvel::DSP::approximatelyEqual;

TEST(ApproximatelyEqual, OneEpsilonOfTheLargerMagnitudeOrTheSmallestNormal)
{
    using Limits = std::numeric_limits<float>;
    // nextafter steps to the adjacent float, so up1 is 1 plus one epsilon and up2 is 1 plus two,
    // just past what is allowed.
    const float up1 = std::nextafter(1.0f, 2.0f);
    const float up2 = std::nextafter(up1, 2.0f);
    // Floats near 1000 lie about 0.00006 apart, inside the roughly 0.00012 that one epsilon times
    // 1000 allows.
    const float big = 1000.0f;
    struct Case
    {
        const char* name;
        float a;
        float b;
        bool equal;
    };
    const Case cases[] = {
        {"same", 0.3f, 0.3f, true},
        {"one step above 1", 1.0f, up1, true},
        {"two steps above 1", 1.0f, up2, false},
        {"one step below -1000", -big, std::nextafter(-big, -2000.0f), true}, // magnitudes, not signed maxima
        {"signed zeros", 0.0f, -0.0f, true},
        {"zero and the smallest normal", 0.0f, Limits::min(), true},
        {"zero and twice that", 0.0f, 2.0f * Limits::min(), false},
        {"zero and a denormal", 0.0f, Limits::denorm_min(), true},
        {"the largest floats", Limits::max(), std::nextafter(Limits::max(), 0.0f), true},
        {"infinity itself", Limits::infinity(), Limits::infinity(), true},
        {"infinities of both signs", Limits::infinity(), -Limits::infinity(), false},
        {"infinity and the largest float", Limits::infinity(), Limits::max(), false},
        {"NaN", Limits::quiet_NaN(), Limits::quiet_NaN(), false},
        {"NaN and a number", Limits::quiet_NaN(), 1.0f, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(approximatelyEqual(c.a, c.b), c.equal) << c.name;
        // The result must not depend on which argument comes first.
        EXPECT_EQ(approximatelyEqual(c.b, c.a), c.equal) << c.name << ", swapped";
    }
}
