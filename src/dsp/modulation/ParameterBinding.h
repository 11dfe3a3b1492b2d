#pragma once

#include "dsp/framework/BlockParameterBase.h"
#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/Nullable.h"
#include "dsp/framework/Parameter.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Korvel::DSP
{
class ParameterList;

// How modulators and modulation nodes read the parameters they are given by index.
namespace ParameterBinding
{
// While the tree is built: the numeric parameter at `id`. An unset id, an id beyond the list or one
// that names a parameter without a value is a programming error: std::out_of_range.
Parameter* resolve(const ParameterList& list, const Nullable<unsigned long>& id);

// A parameter resolved while the tree is built, with its value where it is the ramped kind, as most inputs' are:
// those are read without a virtual call.
struct Source
{
    Parameter* parameter = nullptr;
    ContinuousParameterValue* ramped = nullptr;

    explicit operator bool() const { return parameter != nullptr; }
};

// resolve(), as a Source.
Source resolveSource(const ParameterList& list, const Nullable<unsigned long>& id);
// resolveSource() where the id is set, otherwise no source.
inline Source resolveSourceIfSet(const ParameterList& list, const Nullable<unsigned long>& id)
{
    return id.has_value() ? resolveSource(list, id) : Source{};
}

// Audio thread: points `input` at the parameter's value of the current block for this voice.
// With `asBuffer`, a settled value comes as a buffer of itself (see ParameterValue::getValueAsBuffer).
inline void bind(BlockParameterBase& input, Parameter& parameter, unsigned long voice, unsigned long offset,
                 bool asBuffer = false)
{
    const ValueContainer v = asBuffer ? parameter.parameterValue->getValueAsBuffer(voice)
                                      : parameter.parameterValue->getValue(voice);
    input.value = v.value;
    input.buffer = v.buffer;
    input.channelBuffers = v.channelBuffers;
    input.offset = offset;
    input.isSet = true;
}

// Audio thread: the same for a resolved source, read as bind(input, *source.parameter, voice, offset) reads it.
inline void bind(BlockParameterBase& input, const Source& source, unsigned long voice, unsigned long offset)
{
    const ValueContainer v = source.ramped != nullptr ? source.ramped->getValueInline(voice)
                                                      : source.parameter->parameterValue->getValue(voice);
    input.value = v.value;
    input.buffer = v.buffer;
    input.channelBuffers = v.channelBuffers;
    input.offset = offset;
    input.isSet = true;
}

// A choice or switch value as the whole number it stands for: halves round away from zero; a value
// outside the 32-bit range (or NaN) gives the lowest 32-bit integer, which no choice uses.
inline std::int32_t choiceIndex(float value)
{
    const float r = std::round(value);
    if (!(r >= -2147483648.0f && r < 2147483648.0f)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}
} // namespace ParameterBinding
} // namespace Korvel::DSP
