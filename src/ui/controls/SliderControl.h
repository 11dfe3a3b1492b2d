#pragma once

#include "ui/controls/MouseInteractionAnimator.h"
#include "ui/controls/UIControl.h"
#include "ui/controls/UISlider.h"
#include "ui/skin/SliderSkinData.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Korvel::UI
{
// Base of knobs and linear sliders. An inner JUCE slider covering the control takes every mouse and key
// and is bound to the host parameter by JUCE's slider attachment; the control only draws: the body into
// its cached image whenever the value changes, the parameter's modulation as an overlay on every paint,
// so modulation moves at the display rate without the body being drawn again. Message thread; drawing
// under the message-manager lock.
class SliderControl : public UIControl, public juce::Slider::Listener
{
public:
    SliderControl();

    void resized() override;
    // Screen readers meet the inner slider, titled after the parameter.
    void setControlTitle(const juce::String& title, const juce::String& description) override;
    // The values are not copied: the sender keeps them unchanged until its next call for this control.
    void visualizableValueChanged(Nullable<unsigned long> id, float* values, unsigned long count,
                                  float minimum, float maximum, float origin) override;
    void visualizationEnded(Nullable<unsigned long> id) override;

    // Every value change, whatever its source, redraws the body.
    void sliderValueChanged(juce::Slider*) override;

    juce::Slider& getSlider() { return *slider; }
    const SliderSkinData& getSkinData() const { return skinData; }
    // The icon the skin draws on the slider (shared with whoever changes it); the body is drawn again.
    void setIcon(std::shared_ptr<Icon> icon);

protected:
    // Binds the slider to group 0, key 0 of `data`. Without an entry or a host parameter nothing changes;
    // a parameter its tree does not hold leaves the control unbound.
    void init(Container& container, DSP::ParametersData& data) override;

    // The record's bounds, colour and activity for a drawing of the body into `area`.
    void prepareBody(juce::Rectangle<float> area);
    // The same for the overlay, in the control's own coordinates.
    void prepareOverlay();

    // Destroyed in reverse: the animator and the attachment (which stops listening) before the slider.
    std::unique_ptr<UISlider> slider;
    SliderSkinData skinData;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    MouseInteractionAnimator animator;
};
} // namespace Korvel::UI
