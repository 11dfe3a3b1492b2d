#pragma once

#include "dsp/framework/HistoryUser.h"
#include "dsp/framework/ParameterBase.h"
#include "dsp/framework/ParameterFunctions.h"
#include "dsp/framework/ParameterUnit.h"
#include "dsp/framework/ParameterValue.h"
#include "dsp/framework/ParameterValueType.h"

#include <memory>

namespace Korvel::DSP
{
// A numeric parameter. It owns the value the audio side reads; its setter clamps and records the change
// in the undo history (host parameters) or sets the value directly.
class Parameter : public ParameterBase, public HistoryUser
{
public:
    static constexpr std::uint16_t kKind = ParameterBase::kParameter;

    Parameter(Nullable<unsigned long> index, const std::string& name, float defaultValue, float minValue,
              float maxValue, ParameterValueType valueType, float rampTime, ParameterUnit unit,
              StringFromValueFunction stringFromValueFunction,
              ValueFromStringFunction valueFromStringFunction, bool isHostParameter, bool isModulatable,
              bool isSavedInPreset, bool isMetaParameter, bool isRandomizable);

    // Audio thread (the core's snapshots): the value's published display values, if it has any.
    virtual VisualizableValue* getModulatedValue();
    // Message thread (a control, a preset, the parameter path of a change made there). Clamps to the
    // range (NaN gives the maximum), then sets or records in the undo history.
    virtual void setValue(float value);
    // Any thread, the audio thread included (host automation): the same value as setValue, set at once
    // and never recorded, so it neither allocates nor waits.
    void setValueWithoutHistory(float value);
    // Any thread: the last value set.
    virtual float getRawValue();
    virtual float getNormalizedRawValue();

    float clamp(float value) const;
    // What the value holder stores for `value`: the clamped value; a kind that stores something else
    // converts here.
    virtual float storedValue(float value) const;

    float defaultValue;
    float minValue;
    float maxValue;
    ParameterUnit unit;
    ParameterValueType valueType;
    StringFromValueFunction stringFromValueFunction;
    ValueFromStringFunction valueFromStringFunction;
    bool isHostParameter;
    bool isModulatable;
    bool isSavedInPreset;
    bool isMetaParameter;
    std::unique_ptr<ParameterValue> parameterValue;

protected:
    // Steps shared by the numeric setters once the value is final: set at once, or through the history.
    void routeValue(float value);

private:
    [[no_unique_address]] ParameterBase::Mark kindMark{*this, kKind};
};
} // namespace Korvel::DSP
