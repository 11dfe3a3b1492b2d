#pragma once

#include "dsp/framework/IntParameterAttributes.h"
#include "dsp/framework/Parameter.h"

namespace Korvel::DSP
{
// A whole-number parameter. With conversion functions (a fraction parameter) the host and the editor
// see an index while the audio side holds the converted value.
class IntParameter : public Parameter
{
public:
    static constexpr std::uint16_t kKind = ParameterBase::kInt;

    IntParameter(Nullable<unsigned long> index, const std::string& name, int defaultValue,
                 const IntParameterAttributes& attributes);

    // Audio thread: the published values, converted back to indices for display.
    VisualizableValue* getModulatedValue() override;
    // Clamped, then converted with `ratioToValueFunction`.
    float storedValue(float value) const override;
    // The value converted back with `valueToRatioFunction`.
    float getRawValue() override;

    BufferConversionFunction ratioToValueFunction;
    BufferConversionFunction valueToRatioFunction;
    BufferConversionFunction snapFunction; // applied by modulation, not by the setter

protected:
    IntParameter(Nullable<unsigned long> index, const std::string& name, float defaultValue, float minValue,
                 float maxValue, ParameterValueType valueType, float rampTime, ParameterUnit unit,
                 StringFromValueFunction toText, ValueFromStringFunction fromText, bool host,
                 bool modulatable, bool savedInPreset, bool meta, bool randomizable);

private:
    [[no_unique_address]] ParameterBase::Mark kindMark{*this, kKind};
};
} // namespace Korvel::DSP
