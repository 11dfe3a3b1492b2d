#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Korvel::UI
{
// Binds a radio button control to its host choice parameter: every change of the parameter, from any
// source, reaches the listener as an index on the message thread; the control's picks go out as complete
// gestures. Message thread.
class RadioParameterAttachment
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onIndexChanged(int index) = 0;
    };

    // `listener` must outlive the attachment; `undoManager` may be null.
    RadioParameterAttachment(Listener* listener, juce::RangedAudioParameter& parameter,
                             juce::UndoManager* undoManager);
    virtual ~RadioParameterAttachment() = default;

    // Hands the listener the parameter's current index.
    void sendInitialUpdate() { parameterAttachment.sendInitialUpdate(); }
    // One gesture on the host parameter; nothing when the value is already `index`.
    void setValueAsCompleteGesture(float index) { parameterAttachment.setValueAsCompleteGesture(index); }
    // Set while a change is being handed to the listener: a pick then would answer the control's own update.
    bool isDeliveringChange() const { return ignoreCallbacks; }

private:
    void parameterChanged(float value);

    Listener* listener;
    bool ignoreCallbacks = false;
    juce::ParameterAttachment parameterAttachment;
};
} // namespace Korvel::UI
