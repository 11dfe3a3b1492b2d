#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvel::DSP
{
// Whether a host value and a model value are the same for the purpose of notifying the host: within the
// smallest normal float of each other, or within one float epsilon of the larger magnitude. A value that
// is not finite equals only itself, so NaN never does.
inline bool approximatelyEqual(float a, float b)
{
    if (!std::isfinite(a) || !std::isfinite(b)) return a == b;
    const float difference = std::abs(a - b);
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::numeric_limits<float>::epsilon() * std::max(std::abs(a), std::abs(b));
}
} // namespace Korvel::DSP
