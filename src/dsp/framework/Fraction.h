#pragma once

#include <cstdint>

namespace Korvel
{
// A musical fraction such as 3/16. `value` is supplied by whoever builds the list; nothing recomputes it.
struct Fraction
{
    std::int32_t numerator = 0;
    std::int32_t denominator = 1;
    float value = 0.0f;

    // The ascending order fraction lists are sorted in.
    static bool compare(const Fraction& a, const Fraction& b) { return a.value < b.value; }
};
} // namespace Korvel
