#include "dsp/vector/Fft.h"

#include <fftw3.h>
#include <mutex>
#include <vector>

namespace Korvel::DSP
{
namespace
{
// FFTW's planner is not thread-safe; only execution is.
std::mutex& plannerMutex()
{
    static std::mutex m;
    return m;
}
} // namespace

Fft::Fft(std::size_t n) : size(n)
{
    if (size == 0)
        return;
    std::vector<float> re(size), im(size);
    fftwf_iodim dim{static_cast<int>(size), 1, 1};
    std::lock_guard<std::mutex> lock(plannerMutex());
    // Unaligned: `forward` runs on whatever buffers the caller owns.
    plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re.data(), im.data(), re.data(), im.data(),
                                     FFTW_ESTIMATE | FFTW_UNALIGNED);
}

Fft::~Fft()
{
    if (plan != nullptr)
    {
        std::lock_guard<std::mutex> lock(plannerMutex());
        fftwf_destroy_plan(static_cast<fftwf_plan>(plan));
    }
}

void Fft::forward(float* real, float* imag) const
{
    if (plan != nullptr)
        fftwf_execute_split_dft(static_cast<fftwf_plan>(plan), real, imag, real, imag);
}
} // namespace Korvel::DSP
