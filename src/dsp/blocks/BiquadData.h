#pragma once

#include "dsp/blocks/BiquadFilterType.h"

namespace Korvel::DSP
{
// The settings one biquad is designed from.
class BiquadData
{
public:
    BiquadData() = default;
    BiquadData(float f, float r, float g, BiquadFilterType t, double rate)
        : frequency(f), resonance(r), gain(g), type(t), sampleRate(rate)
    {
    }
    BiquadData(const BiquadData&) = default;
    BiquadData& operator=(const BiquadData&) = default;
    virtual ~BiquadData() = default;

    // Field by field; a NaN never matches, so a NaN setting always counts as new.
    bool matches(const BiquadData& other) const
    {
        return frequency == other.frequency && resonance == other.resonance && gain == other.gain &&
               sampleRate == other.sampleRate && type == other.type;
    }

    float frequency = 0.0f;
    float resonance = 0.0f; // quality factor in dB: Q = 10^(resonance / 20)
    float gain = 0.0f;      // dB; only peak and shelves use it
    BiquadFilterType type = AllPass;
    double sampleRate = 44100.0;
};
} // namespace Korvel::DSP
