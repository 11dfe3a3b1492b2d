#pragma once

#include "ui/controls/AnimationClock.h"
#include "ui/controls/Animator.h"
#include "ui/controls/VBlankAnimatorUpdater.h"
#include "ui/skin/ContainerSkinData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Korvel::UI
{
// Lights a control up while the mouse is over it and sinks it briefly while pressed: it hears the mouse on
// one component and its children and animates the `hover` and `click` amounts of that component's draw
// record between 0 and 1 on the display refresh, redrawing the component at each step. A new event replaces
// the running animation of its kind, from the amount reached. Enter and press need the component enabled;
// exit and release always bring their amount back to 0, so a control disabled under the mouse does not
// stay lit or pressed. Message thread.
class MouseInteractionAnimator : public juce::MouseListener
{
public:
    static constexpr double kHoverDurationMs = 100.0;
    static constexpr double kClickDurationMs = 50.0;

    // Both must outlive the animator; so must `clock`. Listens from now on.
    MouseInteractionAnimator(juce::Component& component, ContainerSkinData& skinData,
                             const AnimationClock& clock = AnimationClock::system());
    ~MouseInteractionAnimator() override;
    MouseInteractionAnimator(const MouseInteractionAnimator&) = delete;
    MouseInteractionAnimator& operator=(const MouseInteractionAnimator&) = delete;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    void startHoverAnimation(float from, float to);
    void startClickAnimation(float from, float to);

    // Null until the first animation.
    VBlankAnimatorUpdater* getUpdater() const { return updater.get(); }

private:
    Animator startAnimation(float from, float to, float ContainerSkinData::*amount, double durationMs);

    juce::Component& component;
    ContainerSkinData& skinData;
    const AnimationClock& clock;
    // Declared first: destroyed after the animators it steps.
    std::unique_ptr<VBlankAnimatorUpdater> updater;
    Animator hoverAnimator;
    Animator clickAnimator;
};
} // namespace Korvel::UI
