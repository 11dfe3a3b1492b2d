#pragma once

#include "dsp/framework/ParameterFunctionUtils.h"
#include "dsp/framework/ParameterFunctions.h"
#include "dsp/framework/ParameterUnit.h"
#include "dsp/framework/ParameterValueType.h"

#include <functional>
#include <vector>

namespace Korvel::DSP
{
// Everything about a parameter except its identity and default: range, value kind, unit, smoothing,
// text functions and behaviour flags. A plain value: the parameter set copies and adjusts template
// records, and the parameter constructors copy what they need, so a record may die right after.
// `Record` is the concrete record type deriving from this base.
template <typename Record> class ParameterAttributes
{
public:
    explicit ParameterAttributes(ParameterUnit parameterUnit)
        : unit(parameterUnit), stringFromValueFunction(getDefaultStringFromValueFunction(parameterUnit, -1)),
          valueFromStringFunction(ParameterFunctionUtils::getDefaultValueFromStringFunction(parameterUnit))
    {
    }
    virtual ~ParameterAttributes() = default;
    ParameterAttributes(const ParameterAttributes&) = default;
    ParameterAttributes& operator=(const ParameterAttributes&) = default;

    // The unit's value text; decimals < 0 gives the unit's default number of decimals.
    static StringFromValueFunction getDefaultStringFromValueFunction(ParameterUnit unit, int decimals)
    {
        return ParameterFunctionUtils::getDefaultStringFromValueFunction(unit, decimals);
    }

    // Makes a single-value conversion (range start, range end, value) out of a buffer conversion, as the
    // host's parameter ranges want it. An empty buffer function gives an empty result.
    static std::function<float(float, float, float)>
    getValueConversionFunctionFromBufferConversion(const BufferConversionFunction& conversion)
    {
        if (!conversion) return {};
        return [conversion](float start, float end, float value)
        {
            conversion(start, end, &value, 1);
            return value;
        };
    }

    float minValue = 0.0f;
    float maxValue = 1.0f;
    ParameterValueType valueType = ParameterValueType::Discrete;
    ParameterUnit unit;
    float rampTime = 0.02f; // seconds
    StringFromValueFunction stringFromValueFunction;
    ValueFromStringFunction valueFromStringFunction; // empty: the parameter has no text parser
    bool isHostParameter = true;
    bool isSavedInPreset = true;
    bool isModulatable = true;
    bool isMetaParameter = false;
    bool isRandomizable = true;
};
} // namespace Korvel::DSP
