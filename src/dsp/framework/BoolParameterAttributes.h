#pragma once

#include "dsp/framework/ParameterAttributes.h"

namespace Korvel::DSP
{
// A switch: 0..1, "On"/"Off", no text parser. The unit argument has no effect.
class BoolParameterAttributes : public ParameterAttributes<BoolParameterAttributes>
{
public:
    explicit BoolParameterAttributes(ParameterUnit = ParameterUnit::None)
        : ParameterAttributes(ParameterUnit::None)
    {
        stringFromValueFunction = ParameterFunctionUtils::booleanStringFromValueFuntion;
        valueFromStringFunction = {};
        snapFunction = ParameterFunctionUtils::getBoolSnapFunction();
    }

    BufferConversionFunction snapFunction;
};
} // namespace Korvel::DSP
