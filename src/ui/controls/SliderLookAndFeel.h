#pragma once

#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// Places the slider's track inside the controls' margin and gives it no text box, so JUCE maps mouse
// positions onto the same rectangle the skin draws the track in. Draws nothing itself. Message thread.
class SliderLookAndFeel : public juce::LookAndFeel_V4, public SkinUser
{
public:
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;
};
} // namespace Korvel::UI
