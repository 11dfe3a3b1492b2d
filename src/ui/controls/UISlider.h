#pragma once

#include "dsp/framework/HistoryUser.h"
#include "ui/controls/SliderLookAndFeel.h"
#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// The slider inside every knob and linear slider: JUCE's mouse, keyboard and accessibility handling, bound
// to the host parameter by the control. It paints nothing (the control draws it through the skin) and
// answers the left button only; a left press opens a new undo step, so one drag is one step.
// Message thread.
class UISlider : public juce::Slider, public SkinUser, public DSP::HistoryUser
{
public:
    UISlider();
    ~UISlider() override;

    void mouseDown(const juce::MouseEvent& e) override;
    // Drags, releases and double-clicks of other buttons would reach JUCE's drag and reset logic too.
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics&) override {}

    // A track of no length (a control smaller than its margins) turns a press at its start into 0 / 0: such a
    // position keeps the value instead of handing the parameter a NaN.
    double snapValue(double attemptedValue, DragMode dragMode) override;

protected:
    // The track's place comes from the skin's sizes: a skin that arrives after the layout places it anew.
    void onSkinChanged() override { resized(); }

private:
    SliderLookAndFeel lookAndFeel;
};
} // namespace Korvel::UI
