#pragma once

#include "dsp/framework/ParameterCondition.h"

#include <cstdint>
#include <vector>

namespace Korvel
{
// Conditions and nested sets combined with And or Or. Plain value type; nested sets held by value.
// An empty And set holds; an empty Or set does not.
struct ParameterConditionSet
{
    enum Operation : std::int32_t
    {
        And = 0,
        Or = 1
    };

    std::vector<ParameterCondition> conditions;
    std::vector<ParameterConditionSet> conditionSets;
    std::int32_t operation = And;
    bool isUsed = false; // the editor evaluates a container's set only when this is set
};
} // namespace Korvel
