/*
 * Walks small ranges in both directions and checks which values the loop visits, in which order,
 * and that isEmpty() agrees with whether anything was visited.
 */
#include "dsp/framework/Range.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using Korvel::Range;

TEST(Range, IterationTable)
{
    struct Row
    {
        // Written as first, last, reversed, with last included: {2, 4, true} visits 4, 3, 2.
        Range<unsigned long> range;
        std::vector<unsigned long> visits;
    } rows[] = {
        {{0, 1, false}, {0, 1}},
        {{0, 1, true}, {1, 0}},
        {{2, 4, false}, {2, 3, 4}},
        {{2, 4, true}, {4, 3, 2}},
        {{0, 0, false}, {0}},
        {{3, 2, false}, {}},
        {{3, 2, true}, {}},
        {{0, ULONG_MAX, false}, {}}, // a block with 0 channels: {0, 0 - 1}
        {{0, ULONG_MAX, true}, {}},
        {{5, 1, false}, {}},
    };
    for (const auto& row : rows)
    {
        std::vector<unsigned long> seen;
        for (unsigned long c : row.range)
        {
            seen.push_back(c);
            // The longest row expects three visits, so ten means the loop has wrapped round.
            ASSERT_LT(seen.size(), 10u) << "iteration does not terminate";
        }
        EXPECT_EQ(seen, row.visits) << "{" << row.range.first << ", " << row.range.last << ", "
                                    << row.range.reversed << "}";
        EXPECT_EQ(row.range.isEmpty(), row.visits.empty());
    }
}
