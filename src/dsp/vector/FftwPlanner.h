#pragma once

#include <mutex>

namespace Korvel::DSP
{
// FFTW's planner (planning and destroying plans) is not thread-safe, only execution is: every plan of
// ours is made under this one lock (each transform kind keeps one plan per size for the process).
std::mutex& fftwPlannerMutex();
} // namespace Korvel::DSP
