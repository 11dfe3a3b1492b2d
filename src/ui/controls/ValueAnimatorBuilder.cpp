/*
 * Collects the settings of an animation and turns them into an Animator. The `with` methods change
 * a copy, so a stored builder can serve as a template: withDurationMs(150) leaves the original at
 * 300.
 */
#include "ui/controls/ValueAnimatorBuilder.h"

#include <memory>
#include <utility>

namespace Korvel::UI
{
ValueAnimatorBuilder ValueAnimatorBuilder::withDurationMs(double newDurationMs) const
{
    auto copy = *this;
    copy.durationMs = newDurationMs;
    return copy;
}

ValueAnimatorBuilder ValueAnimatorBuilder::withEasing(Easing newEasing) const
{
    auto copy = *this;
    copy.easing = std::move(newEasing);
    return copy;
}

ValueAnimatorBuilder ValueAnimatorBuilder::withValueChangedCallback(std::function<void(float)> callback) const
{
    auto copy = *this;
    copy.onValueChanged = std::move(callback);
    return copy;
}

Animator ValueAnimatorBuilder::build() const
{
    // A new state per call, filled by copying, so one builder can build several separate
    // animators.
    auto state = std::make_shared<Animator::State>();
    state->durationMs = durationMs;
    state->easing = easing;
    state->onValueChanged = onValueChanged;
    return Animator(std::move(state));
}
} // namespace Korvel::UI
