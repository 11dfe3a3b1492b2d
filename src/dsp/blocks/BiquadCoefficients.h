#pragma once

#include "dsp/blocks/BiquadData.h"
#include "dsp/framework/Buffer.h"

#include <cstdint>

namespace Korvel::DSP
{
// The five coefficients of a normalised biquad (a0 = 1) designed from a BiquadData, and their
// magnitude response. Used by the filter blocks on the audio thread and by filter displays on the
// message thread; one object is only ever used by one thread.
class BiquadCoefficients
{
public:
    // Frequencies per pass of the response calculation.
    static constexpr unsigned long kResponseChunk = 4096;

    BiquadCoefficients() = default;
    BiquadCoefficients(const BiquadCoefficients&) = delete;
    BiquadCoefficients& operator=(const BiquadCoefficients&) = delete;

    // Stores `settings` as `current` and redesigns unless they match the last design.
    void calculateParams(const BiquadData& settings);
    // The same, taking `alike`'s coefficients where its last design was made from settings that match.
    void calculateParams(const BiquadData& settings, const BiquadCoefficients& alike);

    // magnitudes[i] *= |H(frequencies[i])| at `sampleRate`. Fill `magnitudes` with 1 first for the
    // response itself, or keep earlier products to accumulate a cascade. Any count works: long lists
    // run in chunks of kResponseChunk. The first call allocates the scratch buffers (message thread).
    void magnitudesForFrequencies(const float* frequencies, float* magnitudes, unsigned long count);

    // {b0, b1, b2, a1, a2}, the order the vector layer's biquad takes.
    void getCoefficients(double out[5]) const
    {
        out[0] = b0;
        out[1] = b1;
        out[2] = b2;
        out[3] = a1;
        out[4] = a2;
    }

    double sampleRate = 44100.0;
    double a1 = 0.0, a2 = 0.0, b0 = 0.0, b1 = 0.0, b2 = 0.0;
    BiquadData current;  // settings of the latest request
    BiquadData computed; // settings the coefficients were designed from
    BiquadData reported; // settings at the last change report to a display

private:
    void design(const BiquadData& settings);

    // The last design's tan(pi f / rate) and Q, kept with the bits they came from: a modulated setting
    // mostly moves one of them, and the other's libm call would give the same again.
    std::uint32_t warpedFrequency = 0;
    double warpedRate = 0.0;
    double warped = 0.0;
    bool warpedKnown = false;
    std::uint32_t qualityResonance = 0;
    double quality = 0.0;
    bool qualityKnown = false;

    // Only the response calculation uses these, so sets that never draw a curve never allocate them.
    Buffer<double> scratch[6];
};
} // namespace Korvel::DSP
