#include "ui/controls/RadioButtonControl.h"

#include "ui/controls/ControlMargin.h"
#include "ui/controls/Easings.h"
#include "ui/controls/RadioButtonControlValueInterface.h"
#include "ui/controls/ValueAnimatorBuilder.h"
#include "ui/skin/Skin.h"

#include <algorithm>
#include <cmath>

namespace Korvel::UI
{
RadioButtonControl::RadioButtonControl(const AnimationClock& clock)
    : animationClock(clock), animator(*this, skinData, clock)
{
    setWantsKeyboardFocus(true);
    // A right click never opens the value editor on a radio.
    editorMode = editorNever;
}

// message thread
std::unique_ptr<juce::AccessibilityHandler> RadioButtonControl::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(
        *this, juce::AccessibilityRole::slider,
        juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press, [this] { pickNext(); }),
        juce::AccessibilityHandler::Interfaces{
            std::make_unique<RadioButtonControlValueInterface>(parameter)});
}

// message thread
void RadioButtonControl::init(Container&, DSP::ParametersData& data)
{
    const auto* entry = data.getParameterData(0, 0ul);
    if (entry == nullptr) return;
    // Only a choice parameter has segments; anything else leaves the control as it is.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*>(entry->audioParameter);
    if (choice == nullptr) return;

    // The old binding goes first, so no change of the old parameter slides the highlight any more.
    attachment.reset();
    parameter = choice;
    choiceCount = choice->choices.size();
    highlightPosition = static_cast<float>(currentIndex());
    skinData.texts.clear();
    for (const auto& name : choice->choices)
        skinData.texts.push_back(name);

    auto* undoManager = entry->valueTreeState != nullptr ? entry->valueTreeState->undoManager : nullptr;
    attachment = std::make_unique<RadioParameterAttachment>(this, *parameter, undoManager);
    attachment->sendInitialUpdate();

    // A handler made before the binding still points at no parameter.
    invalidateAccessibilityHandler();
    clearCache(false);
    repaint();
}

// message thread
void RadioButtonControl::onClickDown(const juce::MouseEvent& e)
{
    pickAt(e);
}

// message thread
void RadioButtonControl::onClickDrag(const juce::MouseEvent& e)
{
    pickAt(e);
}

// message thread
void RadioButtonControl::onIndexChanged(int index)
{
    const float from = highlightPosition;
    const float to = static_cast<float>(index);

    if (animationUpdater == nullptr)
        animationUpdater = std::make_unique<VBlankAnimatorUpdater>(this, animationClock);

    highlightAnimator = ValueAnimatorBuilder()
                            .withEasing(Easings::createEaseInOutCubic())
                            .withDurationMs(kHighlightSlideMs)
                            .withValueChangedCallback(
                                [this, from, to](float progress)
                                {
                                    highlightPosition = from + (to - from) * progress;
                                    clearCache(false);
                                    repaint();
                                })
                            .build();
    animationUpdater->addAnimator(highlightAnimator);
    highlightAnimator.start();
}

// message thread
void RadioButtonControl::setIcons(std::shared_ptr<IconSet>& set)
{
    skinData.icons = set != nullptr ? set->get() : std::vector<std::shared_ptr<Icon>>();
    repaint();
}

// under the message-manager lock
void RadioButtonControl::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (skin == nullptr) return;
    skinData.bounds = insetByMargin(area, controlMargin(*skin));
    skinData.colour = colour;
    skinData.activity = activity;
    skinData.selectedPosition = highlightPosition;
    skin->drawRadioButton(g, skinData);
}

int RadioButtonControl::currentIndex() const
{
    return parameter != nullptr ? parameter->getIndex() : 0;
}

// message thread
void RadioButtonControl::pickAt(const juce::MouseEvent& e)
{
    if (attachment == nullptr || choiceCount <= 0 || attachment->isDeliveringChange()) return;

    const auto local = e.getEventRelativeTo(this);
    const bool vertical = skinData.kind == RadioSkinData::verticalKind;
    const int position = vertical ? local.y : local.x;
    const int length = vertical ? getHeight() : getWidth();
    // A control of no length has no segment to be over.
    if (length <= 0) return;

    const float segment = static_cast<float>(length) / static_cast<float>(choiceCount);
    // Clamped while still a float: a drag far outside the control picks the first or the last segment.
    const float slot = std::floor(static_cast<float>(position) / segment);
    const int last = parameter->choices.size() - 1;
    const int index = static_cast<int>(std::clamp(slot, 0.0f, static_cast<float>(last)));
    if (index == currentIndex()) return;

    attachment->setValueAsCompleteGesture(static_cast<float>(index));
}

// message thread
void RadioButtonControl::pickNext()
{
    if (attachment == nullptr || attachment->isDeliveringChange()) return;

    int next = currentIndex() + 1;
    if (next >= parameter->choices.size()) next = 0;
    attachment->setValueAsCompleteGesture(static_cast<float>(next));
}
} // namespace Korvel::UI
