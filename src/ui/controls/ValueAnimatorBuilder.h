#pragma once

#include "ui/controls/Animator.h"
#include "ui/controls/Easings.h"

#include <functional>

namespace Korvel::UI
{
// Describes a value animation and builds its handle. Without settings: 300 ms, linear progress, no
// callback. Each `with` returns a changed copy.
class ValueAnimatorBuilder
{
public:
    static constexpr double kDefaultDurationMs = 300.0;

    ValueAnimatorBuilder withDurationMs(double durationMs) const;
    ValueAnimatorBuilder withEasing(Easing easing) const;
    // Called with the eased progress at every step.
    ValueAnimatorBuilder withValueChangedCallback(std::function<void(float)> callback) const;

    Animator build() const;

private:
    double durationMs = kDefaultDurationMs;
    Easing easing;
    std::function<void(float)> onValueChanged;
};
} // namespace Korvel::UI
