#include "plugin/model/RoundTripEqual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using Korvel::DSP::roundTripEqual;

namespace
{
// A logarithmic frequency range as a host carries it, 20 Hz .. 20 kHz: its trips round.
float toRatio(float hz)
{
    return std::log(hz / 20.0f) / std::log(1000.0f);
}
float fromRatio(float ratio)
{
    return 20.0f * std::exp(ratio * std::log(1000.0f));
}
float trip(float hz)
{
    return fromRatio(toRatio(hz));
}
bool carried(float ours, float theirs)
{
    return roundTripEqual(ours, theirs, toRatio, fromRatio);
}
} // namespace

TEST(RoundTripEqual, OursOnceOrTwiceThroughTheHostsTermsAndNothingElse)
{
    // A value that a trip moves, as it does 10 kHz on such ranges, and a second trip again where one is
    // near: the cases below need trips that round.
    float ours = 10000.0f;
    for (int tries = 0; tries < 1000 && (trip(ours) == ours || trip(trip(ours)) == trip(ours)); ++tries)
        ours = std::nextafter(ours, 20000.0f);
    while (trip(ours) == ours)
        ours = std::nextafter(ours, 20000.0f);
    const float once = trip(ours);
    const float twice = trip(once);
    // The nearest float below all three that no trip gives.
    const float neighbour = std::nextafter(std::min({ours, once, twice}), 0.0f);
    // The smallest real change a host can make that reaches another value than the trips.
    float moved = toRatio(ours);
    do
        moved = std::nextafter(moved, 1.0f);
    while (fromRatio(moved) == ours || fromRatio(moved) == once || fromRatio(moved) == twice);
    using Limits = std::numeric_limits<float>;
    struct Case
    {
        const char* name;
        float ours;
        float theirs;
        bool equal;
    };
    const Case cases[] = {
        {"the same value", ours, ours, true},
        {"one trip", ours, once, true},
        {"two trips", ours, twice, true},
        {"a neighbour the trips miss", ours, neighbour, false},
        {"the host's smallest step", ours, fromRatio(moved), false},
        {"a small real change", ours, ours + 1.0f, false},
        {"NaN back", ours, Limits::quiet_NaN(), false},
        {"NaN ours", Limits::quiet_NaN(), Limits::quiet_NaN(), false},
        {"infinity itself", Limits::infinity(), Limits::infinity(), true},
        {"infinity back", ours, Limits::infinity(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(carried(c.ours, c.theirs), c.equal) << c.name;
}

// On a range whose trips are exact every other value is a change.
TEST(RoundTripEqual, OnAnExactRangeOnlyTheValueItself)
{
    auto half = [](float v) { return v / 2.0f; };
    auto twice = [](float r) { return r * 2.0f; };
    EXPECT_TRUE(roundTripEqual(0.75f, 0.75f, half, twice));
    EXPECT_FALSE(roundTripEqual(0.75f, std::nextafter(0.75f, 1.0f), half, twice));
    EXPECT_FALSE(roundTripEqual(0.75f, std::nextafter(0.75f, 0.0f), half, twice));
}
