/*
 * Turns mouse events on a component into short eased changes of two amounts in its draw record.
 * Enter and exit drive the hover amount, left press and release the click amount, and both go
 * through one routine that builds an animator, registers it with a shared updater and starts it.
 * Each step writes the amount, then asks the component to redraw, so drawing code only has to read
 * the record.
 */
#include "ui/controls/MouseInteractionAnimator.h"

#include "ui/controls/Easings.h"
#include "ui/controls/ValueAnimatorBuilder.h"
#include "ui/render/CachedRenderer.h"

namespace Korvel::UI
{
MouseInteractionAnimator::MouseInteractionAnimator(juce::Component& c, ContainerSkinData& data,
                                                   const AnimationClock& animationClock)
    : component(c), skinData(data), clock(animationClock)
{
    // True also delivers events of nested children, such as a slider that fills its control.
    component.addMouseListener(this, true);
}

MouseInteractionAnimator::~MouseInteractionAnimator()
{
    // The component is mid-destruction (it owns this animator) but still whole: no event reaches a freed
    // listener, whatever it does next.
    component.removeMouseListener(this);
}

void MouseInteractionAnimator::mouseEnter(const juce::MouseEvent&)
{
    if (component.isEnabled()) startHoverAnimation(skinData.hover, 1.0f);
}

void MouseInteractionAnimator::mouseExit(const juce::MouseEvent&)
{
    startHoverAnimation(skinData.hover, 0.0f);
}

void MouseInteractionAnimator::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && component.isEnabled()) startClickAnimation(skinData.click, 1.0f);
}

void MouseInteractionAnimator::mouseUp(const juce::MouseEvent& e)
{
    // In JUCE the modifiers of a mouse-up still include the button just released, so this test
    // holds for a left release.
    if (e.mods.isLeftButtonDown()) startClickAnimation(skinData.click, 0.0f);
}

void MouseInteractionAnimator::startHoverAnimation(float from, float to)
{
    // Storing the new handle drops the previous one, so a quick exit does not compete with an
    // unfinished enter.
    hoverAnimator = startAnimation(from, to, &ContainerSkinData::hover, kHoverDurationMs);
}

void MouseInteractionAnimator::startClickAnimation(float from, float to)
{
    clickAnimator = startAnimation(from, to, &ContainerSkinData::click, kClickDurationMs);
}

Animator MouseInteractionAnimator::startAnimation(float from, float to, float ContainerSkinData::*amount,
                                                  double durationMs)
{
    if (updater == nullptr) updater = std::make_unique<VBlankAnimatorUpdater>(&component, clock);

    auto animator = ValueAnimatorBuilder()
                        .withEasing(Easings::createEaseInOutCubic())
                        .withDurationMs(durationMs)
                        .withValueChangedCallback(
                            [this, from, to, amount](float progress)
                            {
                                float& value = skinData.*amount;
                                if (value == to) return; // at the target: no redraw
                                // A component that caches its drawing would repaint the old image
                                // unless the cache is dropped first.
                                if (auto* cached = dynamic_cast<CachedRenderer*>(&component))
                                    cached->clearCache(false);
                                // Leaving at a hover of 0.6 gives from 0.6 and to 0: at an eased
                                // progress of 0.5 the amount is 0.3.
                                value = from + (to - from) * progress;
                                component.repaint();
                            })
                        .build();
    updater->addAnimator(animator);
    animator.start();
    return animator;
}
} // namespace Korvel::UI
