/*
 * Adds range conversion to the base parameter: a value can be stored in plain units and read back
 * as a ratio.
 */
#pragma once

#include "dsp/framework/FloatParameterAttributes.h"
#include "dsp/framework/Parameter.h"

namespace Korvel::DSP
{
class FloatParameter : public Parameter
{
public:
    static constexpr std::uint16_t kKind = ParameterBase::kFloat;

    FloatParameter(Nullable<unsigned long> index, const std::string& name, float defaultValue,
                   const FloatParameterAttributes& attributes);

    // The raw value through `valueToRatioFunction`; without one, the raw value itself.
    float getNormalizedRawValue() override;

    // Copied from the attributes at construction. A conversion takes the minimum, the maximum, a
    // buffer and its length, and overwrites the buffer.
    BufferConversionFunction ratioToValueFunction;
    BufferConversionFunction valueToRatioFunction;
    BufferConversionFunction snapFunction;

private:
    [[no_unique_address]] ParameterBase::Mark kindMark{*this, kKind};
};
} // namespace Korvel::DSP
