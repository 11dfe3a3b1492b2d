#pragma once

#include "dsp/framework/ValueContainer.h"
#include "dsp/vector/Vec.h"

#include <limits>

// Small readings of block inputs shared by the blocks of this folder.
namespace Korvel::DSP::BlockValues
{
// ln(10) / 20: e^(dB * this) is the gain factor of a level in decibels.
inline constexpr float kDecibelsToExponent = 0.115129254758358f;

// Whether an input stays at 0 over the n samples of channel c: a constant 0, or a buffer that starts
// at 0 and holds one value throughout.
inline bool isZeroOverBlock(const ValueContainer& v, unsigned long c, unsigned long n)
{
    const float* x = v.channelData(c);
    if (x == nullptr) return v.value == 0.0f;
    if (n == 0) return true;
    return x[0] == 0.0f && Vec::minValue(x, n) == Vec::maxValue(x, n);
}

// Sample i of channel c of an input, or its constant.
inline float valueAt(const ValueContainer& v, unsigned long c, unsigned long i)
{
    const float* x = v.channelData(c);
    return x != nullptr ? x[i] : v.value;
}

// Peaks (never negative) to levels in decibels, in place: 20 log10(x) clipped to the float range, so
// silence reads as the lowest float.
inline void peaksToDecibels(float* x, unsigned long n)
{
    Vec::decibelsOfPeaks(x, x, n);
}

// Gain factor of a level in decibels; the lowest float means silence.
inline float decibelsToGain(float dB)
{
    if (dB == std::numeric_limits<float>::lowest()) return 0.0f;
    return Vec::exp10(dB / 20.0f);
}
} // namespace Korvel::DSP::BlockValues
