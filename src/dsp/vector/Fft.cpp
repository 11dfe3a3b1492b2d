#include "dsp/vector/Fft.h"

#include "dsp/vector/FftwPlanner.h"

#include <algorithm>
#include <fftw3.h>
#include <map>

namespace Korvel::DSP
{
std::mutex& fftwPlannerMutex()
{
    static std::mutex m;
    return m;
}

namespace
{
// One plan per size for the whole process, made by the first transform of that size and kept to the end:
// planning costs more than the rest of an instance's set-up, and a plan runs on any arrays with the
// alignment it was made with (every transform's own arrays come from FFTW's allocator). Never destroyed,
// so that a transform outliving the static objects still finds its plan. Called under the planner's lock.
fftwf_plan sharedPlan(std::size_t size, float* real, float* imag, float* outReal, float* outImag)
{
    static auto* plans = new std::map<std::size_t, fftwf_plan>();
    if (const auto found = plans->find(size); found != plans->end()) return found->second;
    fftwf_iodim dim{static_cast<int>(size), 1, 1};
    const fftwf_plan plan =
        fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, real, imag, outReal, outImag, FFTW_ESTIMATE);
    if (plan != nullptr) plans->emplace(size, plan);
    return plan;
}
} // namespace

Fft::Fft(std::size_t n) : size(n)
{
    if (size == 0) return;
    std::lock_guard<std::mutex> lock(fftwPlannerMutex());
    planReal = fftwf_alloc_real(size);
    planImag = fftwf_alloc_real(size);
    outReal = fftwf_alloc_real(size);
    outImag = fftwf_alloc_real(size);
    plan = sharedPlan(size, planReal, planImag, outReal, outImag);
}

Fft::~Fft()
{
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
    // The plan is shared: it runs on this transform's own arrays (FFTW's new-array execution, which is
    // thread-safe).
    fftwf_execute_split_dft(static_cast<fftwf_plan>(plan), planReal, planImag, outReal, outImag);
    std::copy_n(outReal, size, real);
    std::copy_n(outImag, size, imag);
}
} // namespace Korvel::DSP
