/*
 * Keeps two views of one number: the index or whole number that is set and shown, and the
 * converted value that is stored. storedValue() goes one way, getRawValue() and
 * getModulatedValue() the other; without conversion functions both views are the same.
 */
#include "dsp/framework/IntParameter.h"

#include "dsp/framework/VisualizableValue.h"

#include <algorithm>

namespace Korvel::DSP
{
IntParameter::IntParameter(Nullable<unsigned long> index, const std::string& name, int defaultValue,
                           const IntParameterAttributes& a)
    : Parameter(index, name, static_cast<float>(defaultValue), a.minValue, a.maxValue, a.valueType,
                a.rampTime, a.unit, a.stringFromValueFunction, a.valueFromStringFunction, a.isHostParameter,
                a.isModulatable, a.isSavedInPreset, a.isMetaParameter, a.isRandomizable),
      ratioToValueFunction(a.ratioToValueFunction), valueToRatioFunction(a.valueToRatioFunction),
      snapFunction(a.snapFunction)
{
}

// Leaves the three functions empty; a derived class that converts fills them in its own
// constructor.
IntParameter::IntParameter(Nullable<unsigned long> index, const std::string& name, float defaultValue,
                           float minValue, float maxValue, ParameterValueType valueType, float rampTime,
                           ParameterUnit unit, StringFromValueFunction toText,
                           ValueFromStringFunction fromText, bool host, bool modulatable, bool savedInPreset,
                           bool meta, bool randomizable)
    : Parameter(index, name, defaultValue, minValue, maxValue, valueType, rampTime, unit, std::move(toText),
                std::move(fromText), host, modulatable, savedInPreset, meta, randomizable)
{
}

VisualizableValue* IntParameter::getModulatedValue()
{
    VisualizableValue* shown = parameterValue->getModulatedValue();
    if (shown != nullptr && valueToRatioFunction)
    {
        // Bounded by the size of `values`, whatever channel count was published.
        const unsigned long count = std::min<unsigned long>(shown->channelCount.load(), shown->values.size());
        // Starts from `lastValues` on each call, since converting `values` in place twice would
        // treat an index as a stored value.
        std::copy_n(shown->lastValues.begin(), count, shown->values.begin());
        valueToRatioFunction(minValue, maxValue, shown->values.data(), count);
    }
    return shown;
}

float IntParameter::storedValue(float value) const
{
    // Clamped before converting because the range is in indices: with three fractions it is 0 to
    // 2, so 5 becomes 2 and then the third fraction's value.
    float converted = clamp(value);
    if (ratioToValueFunction) ratioToValueFunction(minValue, maxValue, &converted, 1);
    return converted;
}

float IntParameter::getRawValue()
{
    float raw = parameterValue->getRawValue();
    if (valueToRatioFunction) valueToRatioFunction(minValue, maxValue, &raw, 1);
    return raw;
}
} // namespace Korvel::DSP
