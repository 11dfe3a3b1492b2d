/*
 * Fills the shared attributes for a whole-number range, with a default text function and integer
 * snapping.
 */
#pragma once

#include "dsp/framework/ParameterAttributes.h"

namespace Korvel::DSP
{
class IntParameterAttributes : public ParameterAttributes<IntParameterAttributes>
{
public:
    IntParameterAttributes(int min, int max, ParameterUnit unit) : ParameterAttributes(unit)
    {
        minValue = static_cast<float>(min);
        maxValue = static_cast<float>(max);
        valueType = ParameterValueType::Continuous;
        stringFromValueFunction = getDefaultStringFromValueFunction(unit, 0);
        snapFunction = ParameterFunctionUtils::getIntSnapFunction();
    }

    // Both conversions stay empty here, so an IntParameter built from these attributes stores the
    // clamped number itself unless the caller assigns them.
    BufferConversionFunction ratioToValueFunction;
    BufferConversionFunction valueToRatioFunction;
    BufferConversionFunction snapFunction;
};
} // namespace Korvel::DSP
