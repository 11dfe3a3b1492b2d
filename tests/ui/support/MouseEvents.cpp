/*
 * Builds a JUCE mouse event for tests to pass straight to a component's handlers.
 */
#include "ui/support/MouseEvents.h"

namespace Korvel::Test
{
juce::MouseEvent mouseEvent(juce::Component& component, juce::ModifierKeys modifiers,
                            juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    // Position and time are passed both for the event and for its mouse-down, so the event shows
    // no movement and no elapsed time.
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
}
} // namespace Korvel::Test
