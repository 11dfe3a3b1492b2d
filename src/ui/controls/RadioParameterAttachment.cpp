/*
 * Forwards parameter changes to a listener as whole indices, with a flag raised for the length of
 * each call.
 */
#include "ui/controls/RadioParameterAttachment.h"

namespace Korvel::UI
{
RadioParameterAttachment::RadioParameterAttachment(Listener* l, juce::RangedAudioParameter& parameter,
                                                   juce::UndoManager* undoManager)
    : listener(l), parameterAttachment(
                       parameter, [this](float value) { parameterChanged(value); }, undoManager)
{
}

// message thread (JUCE's attachment moves host changes there)
void RadioParameterAttachment::parameterChanged(float value)
{
    // Restores the flag on leaving the scope; meanwhile the radio control's picks return early.
    const juce::ScopedValueSetter<bool> delivering(ignoreCallbacks, true);
    // Rounding keeps 1.9999 at index 2.
    if (listener != nullptr) listener->onIndexChanged(juce::roundToInt(value));
}
} // namespace Korvel::UI
