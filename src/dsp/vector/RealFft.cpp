#include "dsp/vector/RealFft.h"

#include "dsp/vector/FftwPlanner.h"

#include <fftw3.h>
#include <map>

namespace Korvel::DSP
{
namespace
{
// As the complex transform: one plan per size for the process, made by the first transform of that size
// on its own FFTW-allocated arrays and never destroyed. Called under the planner's lock.
fftwf_plan sharedPlan(std::size_t size, float* in, float* outReal, float* outImag)
{
    static auto* plans = new std::map<std::size_t, fftwf_plan>();
    if (const auto found = plans->find(size); found != plans->end()) return found->second;
    fftwf_iodim dim{static_cast<int>(size), 1, 1};
    const fftwf_plan plan = fftwf_plan_guru_split_dft_r2c(1, &dim, 0, nullptr, in, outReal, outImag, FFTW_ESTIMATE);
    if (plan != nullptr) plans->emplace(size, plan);
    return plan;
}
} // namespace

RealFft::RealFft(std::size_t n) : size(n)
{
    if (size == 0) return;
    std::lock_guard<std::mutex> lock(fftwPlannerMutex());
    in = fftwf_alloc_real(size);
    outReal = fftwf_alloc_real(size / 2 + 1);
    outImag = fftwf_alloc_real(size / 2 + 1);
    plan = sharedPlan(size, in, outReal, outImag);
    for (std::size_t i = 0; i < size; ++i)
        in[i] = 0.0f;
}

RealFft::~RealFft()
{
    fftwf_free(in);
    fftwf_free(outReal);
    fftwf_free(outImag);
}

void RealFft::forward()
{
    if (plan == nullptr) return;
    // The plan is shared: it runs on this transform's own arrays (new-array execution, thread-safe).
    fftwf_execute_split_dft_r2c(static_cast<fftwf_plan>(plan), in, outReal, outImag);
}
} // namespace Korvel::DSP
