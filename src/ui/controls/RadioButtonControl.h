#pragma once

#include "ui/controls/AnimationClock.h"
#include "ui/controls/Animator.h"
#include "ui/controls/MouseInteractionAnimator.h"
#include "ui/controls/RadioParameterAttachment.h"
#include "ui/controls/UIControl.h"
#include "ui/controls/VBlankAnimatorUpdater.h"
#include "ui/skin/RadioSkinData.h"
#include "ui/skin/icons/IconSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Korvel::UI
{
// The choices of one host choice parameter as a row (or column) of segments: a click or a drag across them
// picks the segment under the mouse, and a highlight slides to the chosen one whenever the parameter
// changes, from whatever source. A pick joins the current undo step. A control whose parameter is missing
// or is not a choice stays unbound: no segments, and nothing it is asked does anything. Message thread;
// drawing under the message-manager lock.
class RadioButtonControl : public UIControl, public RadioParameterAttachment::Listener
{
public:
    static constexpr double kHighlightSlideMs = 100.0;

    explicit RadioButtonControl(const AnimationClock& clock = AnimationClock::system());

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    // Slides the highlight from where it stands to `index`.
    void onIndexChanged(int index) override;

    // Drawn instead of the choice names. Set before the control is first drawn.
    void setIcons(std::shared_ptr<IconSet>& set);

    // Null until the first change of index.
    VBlankAnimatorUpdater* getAnimationUpdater() const { return animationUpdater.get(); }

    bool isBound() const { return attachment != nullptr; }
    int getChoiceCount() const { return choiceCount; }
    float getHighlightPosition() const { return highlightPosition; }
    const RadioSkinData& getSkinData() const { return skinData; }

protected:
    void init(Container& container, DSP::ParametersData& data) override;
    void onClickDown(const juce::MouseEvent& e) override;
    void onClickDrag(const juce::MouseEvent& e) override;
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;

    // Its kind is set by the variants' constructors.
    RadioSkinData skinData;

private:
    int currentIndex() const;
    // The segment under the mouse, as one complete gesture.
    void pickAt(const juce::MouseEvent& e);
    // The accessibility press: the next choice, after the last the first.
    void pickNext();

    std::unique_ptr<RadioParameterAttachment> attachment;
    juce::AudioParameterChoice* parameter = nullptr;
    int choiceCount = 0;
    const AnimationClock& animationClock;
    std::unique_ptr<VBlankAnimatorUpdater> animationUpdater;
    // Replacing the handle stops the slide it held.
    Animator highlightAnimator;
    float highlightPosition = 0.0f;
    MouseInteractionAnimator animator;
};
} // namespace Korvel::UI
