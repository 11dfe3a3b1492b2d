#include "dsp/vector/Fft.h"

#include "dsp/vector/FftwPlanner.h"

#include <algorithm>
#include <fftw3.h>

namespace Korvel::DSP
{
std::mutex& fftwPlannerMutex()
{
    static std::mutex m;
    return m;
}

Fft::Fft(std::size_t n) : size(n)
{
    if (size == 0) return;
    fftwf_iodim dim{static_cast<int>(size), 1, 1};
    std::lock_guard<std::mutex> lock(fftwPlannerMutex());
    planReal = fftwf_alloc_real(size);
    planImag = fftwf_alloc_real(size);
    outReal = fftwf_alloc_real(size);
    outImag = fftwf_alloc_real(size);
    plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, planReal, planImag, outReal, outImag, FFTW_ESTIMATE);
}

Fft::~Fft()
{
    if (plan != nullptr)
    {
        std::lock_guard<std::mutex> lock(fftwPlannerMutex());
        fftwf_destroy_plan(static_cast<fftwf_plan>(plan));
    }
    fftwf_free(planReal);
    fftwf_free(planImag);
    fftwf_free(outReal);
    fftwf_free(outImag);
}

void Fft::forward(float* real, float* imag) const
{
    if (plan == nullptr) return;
    std::copy_n(real, size, planReal);
    std::copy_n(imag, size, planImag);
    fftwf_execute(static_cast<fftwf_plan>(plan));
    std::copy_n(outReal, size, real);
    std::copy_n(outImag, size, imag);
}
} // namespace Korvel::DSP
