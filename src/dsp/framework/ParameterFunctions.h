#pragma once

#include <functional>
#include <string>

namespace Korvel::DSP
{
// Value to display text. The int argument is ignored by every function we build.
using StringFromValueFunction = std::function<std::string(float, int)>;
// Display or typed text to value.
using ValueFromStringFunction = std::function<float(const std::string&)>;
// Converts `count` values in place; min and max are the destination parameter's range.
using BufferConversionFunction =
    std::function<void(float min, float max, float* buffer, unsigned long count)>;
} // namespace Korvel::DSP
