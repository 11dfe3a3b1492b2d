#pragma once

#include <mutex>

namespace Korvel::DSP
{
// FFTW's planner (planning and destroying plans) is not thread-safe, only execution is: every plan of
// ours is made and destroyed under this one lock.
std::mutex& fftwPlannerMutex();
} // namespace Korvel::DSP
