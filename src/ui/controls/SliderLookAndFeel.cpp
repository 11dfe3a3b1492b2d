/*
 * Insets the slider's layout by the skin's control margin; without a skin, JUCE gets the default,
 * empty layout.
 */
#include "ui/controls/SliderLookAndFeel.h"

#include "ui/controls/ControlMargin.h"

namespace Korvel::UI
{
// message thread
juce::Slider::SliderLayout SliderLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    if (skin == nullptr) return layout;

    const int k = controlMarginUnits(*skin);
    // With k = 4, a 40 x 6 slider gets a 32 x 0 track: the size stops at zero.
    layout.sliderBounds = juce::Rectangle<int>(k, k, std::max(0, slider.getWidth() - 2 * k),
                                               std::max(0, slider.getHeight() - 2 * k));
    return layout;
}
} // namespace Korvel::UI
