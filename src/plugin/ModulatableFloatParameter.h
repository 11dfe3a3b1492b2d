/*
 * JUCE's float parameter, joined to the base whose modelParameter addLinked fills in before the
 * layout takes ownership.
 */
#pragma once

#include "plugin/model/ModulatableParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Korvel::DSP
{
class ModulatableFloatParameter : public juce::AudioParameterFloat, public ModulatableParameter
{
public:
    using juce::AudioParameterFloat::AudioParameterFloat;
    ~ModulatableFloatParameter() override = default;
};
} // namespace Korvel::DSP
