#pragma once

#include "dsp/framework/Nullable.h"
#include "dsp/framework/ParameterConditionSet.h"

#include <cstdint>
#include <vector>

namespace Korvel::DSP
{
// Ties parameters together while its condition set holds. The set must not test the relationship's own
// parameters.
class ParameterRelationship
{
public:
    enum Type : std::int32_t
    {
        Ordered = 0,   // the values stay in non-decreasing order, the changed one pinned
        Linked = 1,    // every other parameter takes the changed value
        Exclusive = 2, // switching one on switches the others off
    };

    virtual ~ParameterRelationship() = default;

    std::vector<Nullable<unsigned long>> parameters;
    ParameterConditionSet conditionSet;
    std::int32_t type = Ordered;
};
} // namespace Korvel::DSP
