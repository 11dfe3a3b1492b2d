#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Korvel::UI
{
// The host parameters of one filter band; any of them may be absent (null). Not owning.
struct FilterParameterData
{
    juce::AudioParameterFloat* frequency = nullptr;
    juce::AudioParameterFloat* resonance = nullptr;
    juce::AudioParameterFloat* gain = nullptr;
};
} // namespace Korvel::UI
