#include "dsp/vector/RealFft.h"

#include "dsp/vector/FftwPlanner.h"

#include <fftw3.h>

namespace Korvel::DSP
{
RealFft::RealFft(std::size_t n) : size(n)
{
    if (size == 0) return;
    fftwf_iodim dim{static_cast<int>(size), 1, 1};
    std::lock_guard<std::mutex> lock(fftwPlannerMutex());
    in = fftwf_alloc_real(size);
    outReal = fftwf_alloc_real(size / 2 + 1);
    outImag = fftwf_alloc_real(size / 2 + 1);
    plan = fftwf_plan_guru_split_dft_r2c(1, &dim, 0, nullptr, in, outReal, outImag, FFTW_ESTIMATE);
    for (std::size_t i = 0; i < size; ++i)
        in[i] = 0.0f;
}

RealFft::~RealFft()
{
    if (plan != nullptr)
    {
        std::lock_guard<std::mutex> lock(fftwPlannerMutex());
        fftwf_destroy_plan(static_cast<fftwf_plan>(plan));
    }
    fftwf_free(in);
    fftwf_free(outReal);
    fftwf_free(outImag);
}

void RealFft::forward()
{
    if (plan == nullptr) return;
    fftwf_execute(static_cast<fftwf_plan>(plan));
}
} // namespace Korvel::DSP
