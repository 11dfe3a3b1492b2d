#include "ui/displays/PitchWheel.h"

namespace Korvel::UI
{
PitchWheel::PitchWheel(Listener* wheelListener) : Wheel(wheelListener)
{
    // A change from the slider's 0: the first notification reports a centred bend.
    slider.setValue(restValue, juce::sendNotificationAsync);
}

void PitchWheel::sliderDragEnded(juce::Slider* changed)
{
    changed->setValue(restValue, juce::sendNotificationAsync);
    clearCache(false);
    repaint();
}
} // namespace Korvel::UI
