/*
 * Describes an on/off parameter by handing a set of attributes to the general float parameter,
 * with the default mapped to 1 or 0.
 */
#pragma once

#include "dsp/framework/BoolParameterAttributes.h"
#include "dsp/framework/Parameter.h"

namespace Korvel::DSP
{
class BoolParameter : public Parameter
{
public:
    static constexpr std::uint16_t kKind = ParameterBase::kBool;

    BoolParameter(Nullable<unsigned long> index, const std::string& name, bool defaultValue,
                  const BoolParameterAttributes& a)
        : Parameter(index, name, defaultValue ? 1.0f : 0.0f, a.minValue, a.maxValue, a.valueType, a.rampTime,
                    a.unit, a.stringFromValueFunction, a.valueFromStringFunction, a.isHostParameter,
                    a.isModulatable, a.isSavedInPreset, a.isMetaParameter, a.isRandomizable),
          snapFunction(a.snapFunction)
    {
    }

    BufferConversionFunction snapFunction; // applied by modulation, not by the setter

private:
    // Declared last, so the base and snapFunction are built before it receives *this. The
    // attribute lets it take no space of its own if its type is empty.
    [[no_unique_address]] ParameterBase::Mark kindMark{*this, kKind};
};
} // namespace Korvel::DSP
