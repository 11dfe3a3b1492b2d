/*
 * Each write is clamped to the range and then reaches the value holder made in the constructor,
 * either directly or as an undoable event. Both setters pass through storedValue, so a derived
 * kind that converts there affects either path. They part after that: setValue lets routeValue
 * choose the path, while setValueWithoutHistory writes to the holder at once. The getters read
 * from the same holder.
 */
#include "dsp/framework/Parameter.h"

#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/DiscreteParameterValue.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/ParameterUndoableEvent.h"

#include <algorithm>
#include <cmath>

namespace Korvel::DSP
{
Parameter::Parameter(Nullable<unsigned long> index, const std::string& name, float defaultV, float minV,
                     float maxV, ParameterValueType type, float rampTime, ParameterUnit parameterUnit,
                     StringFromValueFunction toText, ValueFromStringFunction fromText, bool host,
                     bool modulatable, bool savedInPreset, bool meta, bool randomizable)
    : ParameterBase(index, name, randomizable), defaultValue(defaultV), minValue(minV), maxValue(maxV),
      unit(parameterUnit), valueType(type), stringFromValueFunction(std::move(toText)),
      valueFromStringFunction(std::move(fromText)), isHostParameter(host), isModulatable(modulatable),
      isSavedInPreset(savedInPreset), isMetaParameter(meta)
{
    // The methods below use the holder without a null check, so the type must be one of these two.
    // The ramp time matters only to a continuous value.
    if (type == ParameterValueType::Discrete)
        parameterValue = std::make_unique<DiscreteParameterValue>(defaultV);
    else if (type == ParameterValueType::Continuous)
        parameterValue = std::make_unique<ContinuousParameterValue>(index, defaultV, rampTime);
}

VisualizableValue* Parameter::getModulatedValue()
{
    return parameterValue->getModulatedValue();
}

float Parameter::clamp(float value) const
{
    if (std::isnan(value)) return maxValue;
    return std::max(minValue, std::min(maxValue, value));
}

float Parameter::storedValue(float value) const
{
    return clamp(value);
}

void Parameter::setValue(float value)
{
    routeValue(storedValue(value));
}

void Parameter::setValueWithoutHistory(float value)
{
    parameterValue->setValue(storedValue(value));
}

void Parameter::routeValue(float value)
{
    // Without a history (not yet joined to a list) the value is set directly.
    if (isUIOnly.load() || !isHostParameter || historyManager == nullptr)
    {
        parameterValue->setValue(value);
        return;
    }
    // The event also takes the value from before the change, read here while the holder still has
    // it.
    historyManager->perform(new ParameterUndoableEvent(this, value, parameterValue->getRawValue()));
}

float Parameter::getRawValue()
{
    return parameterValue->getRawValue();
}

float Parameter::getNormalizedRawValue()
{
    // Needs maxValue to differ from minValue. With a range of -12 to 12, a raw 6 gives 18 / 24 =
    // 0.75.
    return (getRawValue() - minValue) / (maxValue - minValue);
}
} // namespace Korvel::DSP
