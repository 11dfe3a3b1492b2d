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

// Number of rows of the table, which is the number of slots of the parameter list.
#define VELTO_PARAMETER_ROW(id, index, ...) +1
#define VELTO_FLOAT VELTO_PARAMETER_ROW
#define VELTO_INT VELTO_PARAMETER_ROW
#define VELTO_SWITCH VELTO_PARAMETER_ROW
#define VELTO_CHOICE VELTO_PARAMETER_ROW
#define VELTO_FRACTION VELTO_PARAMETER_ROW
#define VELTO_UI VELTO_PARAMETER_ROW
#define VELTO_DESTINATION VELTO_PARAMETER_ROW
#define VELTO_STRING_ARRAY VELTO_PARAMETER_ROW

inline constexpr unsigned long kVeltoParameterCount = 0
#include "effect/engine/VeltoParameterTable.inc"
    ;

#undef VELTO_PARAMETER_ROW

static_assert(kVeltoParameterCount == 337, "the product has 337 parameters");
