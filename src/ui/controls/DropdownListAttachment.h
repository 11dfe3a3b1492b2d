#pragma once

#include "dsp/framework/HistoryUser.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// Keeps a combo box and a choice parameter in step: item id = choice index + 1. A user's pick is one
// complete gesture and opens a new undo step; a parameter change only moves the selection. Message thread
// (JUCE's attachment brings host changes from other threads there).
class DropdownListAttachment : private juce::ComboBox::Listener, public DSP::HistoryUser
{
public:
    DropdownListAttachment(juce::RangedAudioParameter& parameter, juce::ComboBox& comboBox);
    ~DropdownListAttachment() override;

private:
    // message thread
    void comboBoxChanged(juce::ComboBox* box) override;
    // message thread: parameter to box, `value` in the parameter's own range (the choice index).
    void setSelection(float value);

    juce::ComboBox& comboBox;
    juce::RangedAudioParameter& parameter;
    juce::ParameterAttachment parameterAttachment;
    // Set while a parameter change moves the selection, so it is not written back.
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE(DropdownListAttachment)
};
} // namespace Korvel::UI
