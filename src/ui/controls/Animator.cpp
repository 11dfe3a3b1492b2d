/*
 * Turns clock time into eased progress for one animation: start arms the shared state, and each
 * step measures the elapsed time and calls the callback.
 */
#include "ui/controls/Animator.h"

#include <algorithm>

namespace Korvel::UI
{
void Animator::start()
{
    if (state == nullptr) return;
    state->running = true;
    state->startMs.reset();
    if (state->clock != nullptr) state->startMs = state->clock->getMilliseconds();
}

bool Animator::isRunning() const
{
    return state != nullptr && state->running;
}

bool Animator::State::step(double nowMs)
{
    if (!running) return false;
    if (!startMs) startMs = nowMs;

    const double elapsed = nowMs - *startMs;
    // At 50 of 200 ms this is 0.25; a zero duration finishes on the first step.
    const double linear = durationMs > 0.0 ? std::clamp(elapsed / durationMs, 0.0, 1.0) : 1.0;
    // Finished before the callback: it may restart this very animation.
    if (linear >= 1.0) running = false;

    const float progress = static_cast<float>(linear);
    if (onValueChanged) onValueChanged(easing ? easing(progress) : progress);
    // Read after the callback, so a restart made inside it counts as still running.
    return running;
}
} // namespace Korvel::UI
