/*
 * Copies a nested condition set and edits the copy, to show that the inner lists are duplicated
 * rather than shared.
 */
#include "dsp/framework/ParameterConditionSet.h"

#include <gtest/gtest.h>

using namespace Korvel;

TEST(ParameterConditionSet, IsADeepValueType)
{
    ParameterConditionSet inner;
    inner.conditions.push_back({7ul, ParameterCondition::Equal, 0.0f, {1.0f, 3.0f}});
    ParameterConditionSet outer;
    outer.operation = ParameterConditionSet::Or;
    outer.conditionSets.push_back(inner);

    ParameterConditionSet copy = outer;
    // The original must keep its two values, 1 and 3, when the copy gains a third.
    copy.conditionSets[0].conditions[0].values.push_back(5.0f);
    EXPECT_EQ(outer.conditionSets[0].conditions[0].values.size(), 2u);
    EXPECT_FALSE(copy.isUsed);
    EXPECT_EQ(copy.operation, ParameterConditionSet::Or);
}
