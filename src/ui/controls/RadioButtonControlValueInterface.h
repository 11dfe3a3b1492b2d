#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// A radio button control for screen readers: its value is the index of the chosen choice, its text the
// choice's name. Without a parameter (an unbound control) it is read-only, empty and of range 0..0.
// Message thread.
class RadioButtonControlValueInterface : public juce::AccessibilityValueInterface
{
public:
    // Not owned; may be null.
    explicit RadioButtonControlValueInterface(juce::AudioParameterChoice* parameter) : parameter(parameter) {}

    bool isReadOnly() const override { return parameter == nullptr; }
    double getCurrentValue() const override;
    juce::String getCurrentValueAsString() const override;
    // Picks the choice `value` truncates to, without a gesture.
    void setValue(double value) override;
    void setValueAsString(const juce::String&) override {}
    AccessibleValueRange getRange() const override;

private:
    juce::AudioParameterChoice* parameter;
};
} // namespace Korvel::UI
