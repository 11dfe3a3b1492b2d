#pragma once

#include "dsp/blocks/FFTState.h"
#include "dsp/framework/Buffer.h"
#include "dsp/vector/Fft.h"

namespace Korvel::DSP
{
// A split-complex vector and the transform planned for its size. Planning allocates and locks, so it
// happens here, at construction, and never on the audio thread.
class AccelerateFFTState : public FFTState
{
public:
    explicit AccelerateFFTState(unsigned long fftSize)
        : size(fftSize), real(fftSize), imag(fftSize), fft(fftSize)
    {
    }

    // Forward transform of {real, imag} in place, unscaled.
    void forward() { fft.forward(real.data, imag.data); }

    const unsigned long size;
    Buffer<float> real;
    Buffer<float> imag;

private:
    Fft fft;
};
} // namespace Korvel::DSP
