#pragma once

#include "ui/controls/MouseInteractionAnimator.h"
#include "ui/controls/UIButton.h"
#include "ui/controls/UIControl.h"
#include "ui/skin/ButtonSkinData.h"
#include "ui/skin/icons/Icon.h"
#include "ui/skin/icons/IconSet.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Korvel::UI
{
// An on/off switch, text button or icon button: an inner UIButton fills the control and takes the mouse,
// the keyboard and the toggle state; the control draws the button's look through the skin. Bound to a host
// parameter, the button follows and sets it through JUCE's button attachment, one press one undo step.
// A right click neither presses it nor opens the control editor.
//
// Threads: message thread; `drawInCache` and `draw` under the message-manager lock.
class ButtonControl : public UIControl, public juce::Button::Listener
{
public:
    ButtonControl();
    ~ButtonControl() override;

    // The inner button's toggle state.
    bool getState() const;
    // One text for both states, one icon, or the set's icons (the first off, the last on).
    void setText(juce::String text);
    void setIcon(std::shared_ptr<Icon>& icon);
    void setIcons(std::shared_ptr<IconSet>& set);

    void resized() override;
    // The toggle state changed the look.
    void buttonClicked(juce::Button*) override;
    void setControlTitle(const juce::String& title, const juce::String& description) override;
    // Only the overlay shows them: no redraw of the cached look.
    void visualizableValueChanged(Nullable<unsigned long> id, float* values, unsigned long count,
                                  float displayMin, float displayMax, float displayCentre) override;
    void visualizationEnded(Nullable<unsigned long> id) override;

    UIButton& getButton() { return *innerButton; }
    const ButtonSkinData& getSkinData() const { return skinData; }
    MouseInteractionAnimator& getAnimator() { return animator; }

protected:
    // Binds the inner button to the first parameter's host parameter; a missing parameter or tree leaves a
    // plain button. A choice parameter's names become the texts.
    void init(Container& container, DSP::ParametersData& data) override;
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    void draw(juce::Graphics& g) override;

    // The size reference's 1.5-unit size at the current scale, at least 1 (the glyphs' stroke).
    float strokeThickness() const;

    // Members in this order: destroyed animator first, the inner button last.
    std::unique_ptr<UIButton> innerButton;
    ButtonSkinData skinData;
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;
    MouseInteractionAnimator animator;
};
} // namespace Korvel::UI
