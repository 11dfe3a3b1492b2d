#pragma once

// The product's parameter indices. A parameter's ID is its enumerator's text ("InputGain" for 0); the
// rows that give each enumerator its value are in VeltoParameterTable.inc.

#define VELTO_PARAMETER_ENUMERATOR(id, index, ...) id = (index),
#define VELTO_FLOAT VELTO_PARAMETER_ENUMERATOR
#define VELTO_INT VELTO_PARAMETER_ENUMERATOR
#define VELTO_SWITCH VELTO_PARAMETER_ENUMERATOR
#define VELTO_CHOICE VELTO_PARAMETER_ENUMERATOR
#define VELTO_FRACTION VELTO_PARAMETER_ENUMERATOR
#define VELTO_UI VELTO_PARAMETER_ENUMERATOR
#define VELTO_DESTINATION VELTO_PARAMETER_ENUMERATOR
#define VELTO_STRING_ARRAY VELTO_PARAMETER_ENUMERATOR

enum VeltoParamEnum
{
#include "effect/engine/VeltoParameterTable.inc"
};

#undef VELTO_PARAMETER_ENUMERATOR

namespace VeltoParameterTableCheck
{
#define VELTO_PARAMETER_ROW(id, index, ...) id,
#define VELTO_FLOAT VELTO_PARAMETER_ROW
#define VELTO_INT VELTO_PARAMETER_ROW
#define VELTO_SWITCH VELTO_PARAMETER_ROW
#define VELTO_CHOICE VELTO_PARAMETER_ROW
#define VELTO_FRACTION VELTO_PARAMETER_ROW
#define VELTO_UI VELTO_PARAMETER_ROW
#define VELTO_DESTINATION VELTO_PARAMETER_ROW
#define VELTO_STRING_ARRAY VELTO_PARAMETER_ROW

inline constexpr VeltoParamEnum kRows[] = {
#include "effect/engine/VeltoParameterTable.inc"
};

#undef VELTO_PARAMETER_ROW

// A slip in the table's index column would put two parameters into one slot of the list: every index
// below the row count is stated by exactly one row.
template <unsigned long Count> constexpr bool everyIndexOnce(const VeltoParamEnum (&rows)[Count])
{
    bool taken[Count] = {};
    for (const VeltoParamEnum row : rows)
    {
        const auto index = static_cast<unsigned long>(row);
        if (index >= Count || taken[index]) return false;
        taken[index] = true;
    }
    return true;
}
static_assert(everyIndexOnce(kRows), "every index from 0 to the last has exactly one row");
} // namespace VeltoParameterTableCheck

// Number of rows of the table, which is the number of slots of the parameter list.
inline constexpr unsigned long kVeltoParameterCount =
    sizeof(VeltoParameterTableCheck::kRows) / sizeof(VeltoParameterTableCheck::kRows[0]);
static_assert(kVeltoParameterCount == 337, "the product has 337 parameters");
