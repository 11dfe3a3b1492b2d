#include "plugin/VersionCompare.h"

#include <gtest/gtest.h>

using Korvel::compareVersions;

TEST(VersionCompare, OrdersByNumericComponents)
{
    struct Row
    {
        const char* a;
        const char* b;
        int expected;
    };
    const Row rows[] = {
        {"1.2.9", "1.2.8", 1},
        {"1.3", "1.2.8", 1},
        {"2", "1.2.8", 1},
        {"1.10.0", "1.2.8", 1}, // text order would put these two first
        {"1.2.10", "1.2.8", 1},
        {"1.2.8.1", "1.2.8", 1},
        {"1.2.8", "1.2.8", 0},
        {"1.2.8.0", "1.2.8", 0}, // a missing component counts as 0
        {"1.02.8", "1.2.8", 0},
        {"1.2.7", "1.2.8", -1},
        {"0.9", "1.2.8", -1},
        {"", "1.2.8", -1},
        {"99999999999999999999999.0", "1.2.8", 1}, // too big for any integer type
        {"1.2.8", "99999999999999999999999", -1},
        // Where a component is not a number, text order decides.
        {"1.2.8b", "1.2.8", 1},
        {"1.2.x", "1.2.8", 1},
        {"1.2.8", "1.2.8-beta", -1},
        {"1.2.é", "1.2.z", 1},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(compareVersions(juce::String::fromUTF8(row.a), juce::String::fromUTF8(row.b)), row.expected)
            << row.a << " vs " << row.b;
        EXPECT_EQ(compareVersions(juce::String::fromUTF8(row.b), juce::String::fromUTF8(row.a)),
                  -row.expected)
            << row.b << " vs " << row.a;
    }
}
