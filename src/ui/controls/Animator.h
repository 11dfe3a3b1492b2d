#pragma once

#include "ui/controls/AnimationClock.h"
#include "ui/controls/Easings.h"

#include <functional>
#include <memory>
#include <optional>

namespace Korvel::UI
{
// A handle on one value animation: over its duration it hands its callback the eased progress 0..1, one
// call per step of the updater it was added to, the last call with exactly 1. The updater keeps only a
// weak reference, so releasing (or replacing) the handle simply stops the animation. Built by
// ValueAnimatorBuilder; an empty handle animates nothing. Message thread.
class Animator
{
public:
    Animator() = default;

    // (Re)starts from progress 0 at the time of the updater's clock, or, before it was added to an
    // updater, at its first step.
    void start();
    bool isRunning() const;
    bool isEmpty() const { return state == nullptr; }

private:
    friend class ValueAnimatorBuilder;
    friend class VBlankAnimatorUpdater;

    struct State
    {
        double durationMs = 0.0;
        Easing easing;
        std::function<void(float)> onValueChanged;
        const AnimationClock* clock = nullptr; // the updater's, once added
        std::optional<double> startMs;
        bool running = false;

        // One step at `nowMs`; false once finished or not started.
        bool step(double nowMs);
    };

    explicit Animator(std::shared_ptr<State> s) : state(std::move(s)) {}

    std::shared_ptr<State> state;
};
} // namespace Korvel::UI
