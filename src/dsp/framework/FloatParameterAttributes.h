#pragma once

#include "dsp/framework/ParameterAttributes.h"

namespace Korvel::DSP
{
class FloatParameterAttributes : public ParameterAttributes<FloatParameterAttributes>
{
public:
    FloatParameterAttributes(float min, float max, ParameterUnit unit) : ParameterAttributes(unit)
    {
        minValue = min;
        maxValue = max;
        valueType = ParameterValueType::Continuous;
    }

    // Normalised 0..1 -> value and back, in place; empty for a linear range.
    BufferConversionFunction ratioToValueFunction;
    BufferConversionFunction valueToRatioFunction;
    BufferConversionFunction snapFunction;
};
} // namespace Korvel::DSP
