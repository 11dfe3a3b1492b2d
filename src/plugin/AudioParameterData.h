#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Korvel::DSP
{
class ParameterBase;

// Links one model parameter with its host parameter and the tree that holds it. A plain value kept in
// the processor's tables and handed to controls; every pointer is non-owning and may be null.
struct AudioParameterData
{
    ParameterBase* parameter = nullptr;
    juce::RangedAudioParameter* audioParameter = nullptr;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
};
} // namespace Korvel::DSP
