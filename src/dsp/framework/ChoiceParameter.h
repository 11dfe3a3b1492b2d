#pragma once

#include "dsp/framework/ChoiceList.h"
#include "dsp/framework/ChoiceParameterAttributes.h"
#include "dsp/framework/Parameter.h"

#include <string>
#include <vector>

namespace Korvel::DSP
{
// The value is an index into `choices`. A value between whole numbers is stored as it is.
class ChoiceParameter : public Parameter
{
public:
    static constexpr std::uint16_t kKind = ParameterBase::kChoice;

    ChoiceParameter(Nullable<unsigned long> index, const std::string& name, int defaultValue,
                    const ChoiceParameterAttributes& a)
        : Parameter(index, name, static_cast<float>(defaultValue), a.minValue, a.maxValue, a.valueType,
                    a.rampTime, a.unit, a.stringFromValueFunction, a.valueFromStringFunction,
                    a.isHostParameter, a.isModulatable, a.isSavedInPreset, a.isMetaParameter,
                    a.isRandomizable),
          choices(a.choices)
    {
    }

    ChoiceList choices;

protected:
    // A chooser whose choices the parameter list fills: starts 0..1, discrete, no text functions.
    ChoiceParameter(Nullable<unsigned long> index, const std::string& name)
        : Parameter(index, name, 0.0f, 0.0f, 1.0f, ParameterValueType::Discrete, 0.0f, ParameterUnit::None,
                    {}, {}, true, true, true, false, true)
    {
    }

private:
    [[no_unique_address]] ParameterBase::Mark kindMark{*this, kKind};
};
} // namespace Korvel::DSP
