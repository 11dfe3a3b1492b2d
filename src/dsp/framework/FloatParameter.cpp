/*
 * Unpacks an attribute set into the base parameter and three conversion functions, and reports the
 * raw value as a ratio on request.
 */
#include "dsp/framework/FloatParameter.h"

namespace Korvel::DSP
{
FloatParameter::FloatParameter(Nullable<unsigned long> index, const std::string& name, float defaultValue,
                               const FloatParameterAttributes& a)
    : Parameter(index, name, defaultValue, a.minValue, a.maxValue, a.valueType, a.rampTime, a.unit,
                a.stringFromValueFunction, a.valueFromStringFunction, a.isHostParameter, a.isModulatable,
                a.isSavedInPreset, a.isMetaParameter, a.isRandomizable),
      ratioToValueFunction(a.ratioToValueFunction), valueToRatioFunction(a.valueToRatioFunction),
      snapFunction(a.snapFunction)
{
}

float FloatParameter::getNormalizedRawValue()
{
    float raw = getRawValue();
    // Converts a one-element buffer in place, so only the local copy changes and the parameter
    // keeps its raw value.
    if (valueToRatioFunction) valueToRatioFunction(minValue, maxValue, &raw, 1);
    return raw;
}
} // namespace Korvel::DSP
