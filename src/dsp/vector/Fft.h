#pragma once

#include <cstddef>

namespace Korvel::DSP
{
// Forward complex FFT of a fixed size on split-complex data, in place and unscaled:
// X[k] = sum_n x[n] e^(-2 pi i k n / N). Planned by the first transform of its size in the process and
// shared (the constructor allocates, may plan, and must not run on the audio thread); `forward` itself
// neither allocates nor locks.
class Fft
{
public:
    explicit Fft(std::size_t size);
    ~Fft();
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;

    std::size_t getSize() const { return size; }

    // Transforms real[0..N) + i imag[0..N) in place (through this transform's own arrays, so any arrays
    // work).
    void forward(float* real, float* imag) const;

private:
    std::size_t size;
    void* plan = nullptr; // the process's plan of this size, not owned
    // This transform's own SIMD-aligned arrays: FFTW's codelets assume the alignment they were planned
    // with, so running the plan on a caller's arrays of another alignment corrupts memory. Input and
    // output apart: an in-place plan of this size allocates a scratch buffer at every execution.
    float* planReal = nullptr;
    float* planImag = nullptr;
    float* outReal = nullptr;
    float* outImag = nullptr;
};
} // namespace Korvel::DSP
