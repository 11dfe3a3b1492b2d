/*
 * Keeps a list of weak animator references and steps the running ones from the component's
 * vertical-blank callback. update first drops finished or released entries, then steps the rest at
 * one shared time. An animator not running by the next update leaves the list and is stepped again
 * only after another addAnimator.
 */
#include "ui/controls/VBlankAnimatorUpdater.h"

#include <algorithm>

namespace Korvel::UI
{
VBlankAnimatorUpdater::VBlankAnimatorUpdater(juce::Component* component, const AnimationClock& c)
    : clock(c), vBlank(component, [this] { update(); })
{
}

void VBlankAnimatorUpdater::addAnimator(const Animator& animator)
{
    if (animator.state == nullptr) return;
    // Set even when the animator is already held, so one coming from another updater switches to
    // this clock. The search below keeps it from being stepped twice per update.
    animator.state->clock = &clock;
    const auto held = std::find_if(animators.begin(), animators.end(),
                                   [&](const auto& weak) { return weak.lock() == animator.state; });
    if (held == animators.end()) animators.push_back(animator.state);
}

void VBlankAnimatorUpdater::removeAnimator(const Animator& animator)
{
    animators.erase(std::remove_if(animators.begin(), animators.end(),
                                   [&](const auto& weak) { return weak.lock() == animator.state; }),
                    animators.end());
}

int VBlankAnimatorUpdater::update()
{
    // Drop what was released or has finished first: an idle updater stops here.
    animators.erase(std::remove_if(animators.begin(), animators.end(),
                                   [](const auto& weak)
                                   {
                                       const auto state = weak.lock();
                                       return state == nullptr || !state->running;
                                   }),
                    animators.end());
    if (animators.empty()) return 0;

    const double now = clock.getMilliseconds();
    // A callback may add, replace or release animators: step a copy of the list, and each animator only
    // while something still holds it.
    const auto snapshot = animators;
    int stepped = 0;
    for (const auto& weak : snapshot)
    {
        const auto state = weak.lock();
        // Checked again because an earlier callback in this pass may have stopped or released it:
        // with A, B and C running, A's callback dropping C's last owner gives a result of 2. An
        // animator it adds waits for the next update.
        if (state == nullptr || !state->running) continue;
        state->step(now);
        ++stepped;
    }
    return stepped;
}

int VBlankAnimatorUpdater::getNumRunning() const
{
    // Finished entries stay listed until the next update, so they are filtered out here.
    return static_cast<int>(std::count_if(animators.begin(), animators.end(),
                                          [](const auto& weak)
                                          {
                                              const auto state = weak.lock();
                                              return state != nullptr && state->running;
                                          }));
}
} // namespace Korvel::UI
