#pragma once

namespace Korvel::DSP
{
// Which value holder a numeric parameter gets: a plain value, or a ramped one with modulation buffers.
enum class ParameterValueType : int
{
    Discrete = 0,
    Continuous = 1,
};
} // namespace Korvel::DSP
