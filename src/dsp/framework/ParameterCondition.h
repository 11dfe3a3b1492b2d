#pragma once

#include "dsp/framework/Nullable.h"

#include <cstdint>
#include <vector>

namespace Korvel
{
// A test of one numeric parameter's current (raw) value. Plain value type.
struct ParameterCondition
{
    enum Type : std::int32_t
    {
        Equal = 0,
        NotEqual = 1,
        Greater = 2,
        Less = 3
    };

    Nullable<unsigned long> parameter;
    std::int32_t type = Equal;
    float value = 0.0f;
    // When not empty, Equal and NotEqual test membership in this list instead of `value`.
    std::vector<float> values;
};
} // namespace Korvel
