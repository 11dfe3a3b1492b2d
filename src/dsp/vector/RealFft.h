#pragma once

#include <cstddef>

namespace Korvel::DSP
{
// Forward FFT of a real sequence of a fixed size, unscaled: bins 0 to N/2 of the complex transform
// X[k] = sum_n x[n] e^(-2 pi i k n / N), as split real and imaginary parts (the rest mirror them).
// About half the work of the complex transform of the same size. Planned by the first transform of its size
// in the process and shared (the constructor allocates, may plan, and must not run on the audio thread);
// `forward` itself neither allocates nor locks.
// It works in the plan's own aligned arrays: write the samples to input(), read the bins from real()
// and imag().
class RealFft
{
public:
    explicit RealFft(std::size_t size);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    std::size_t getSize() const { return size; }
    std::size_t getBinCount() const { return size / 2 + 1; }

    float* input() { return in; }
    // Transforms input() (which it may overwrite) into real() and imag().
    void forward();
    const float* real() const { return outReal; }
    const float* imag() const { return outImag; }

private:
    std::size_t size;
    void* plan = nullptr; // the process's plan of this size, not owned
    float* in = nullptr;
    float* outReal = nullptr;
    float* outImag = nullptr;
};
} // namespace Korvel::DSP
