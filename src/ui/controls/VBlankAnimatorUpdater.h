#pragma once

#include "ui/controls/AnimationClock.h"
#include "ui/controls/Animator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Korvel::UI
{
// Steps animators on the display refresh of one component's window: each refresh while the component
// is on screen steps every running animator once, at the clock's time. Animators are held weakly and
// dropped once finished or released, so an idle updater does nothing at a refresh. Message thread.
class VBlankAnimatorUpdater
{
public:
    // `component` must outlive the updater; so must `clock`.
    explicit VBlankAnimatorUpdater(juce::Component* component,
                                   const AnimationClock& clock = AnimationClock::system());
    VBlankAnimatorUpdater(const VBlankAnimatorUpdater&) = delete;
    VBlankAnimatorUpdater& operator=(const VBlankAnimatorUpdater&) = delete;

    // Starting times of the animator come from this updater's clock from now on.
    void addAnimator(const Animator& animator);
    void removeAnimator(const Animator& animator);

    // One step of every running animator (what each refresh does); returns how many were stepped.
    int update();
    // Animators still held and running.
    int getNumRunning() const;

private:
    const AnimationClock& clock;
    std::vector<std::weak_ptr<Animator::State>> animators;
    // Last: destroyed first, so no refresh reaches a half-destroyed updater.
    juce::VBlankAttachment vBlank;
};
} // namespace Korvel::UI
