/*
 * JUCE's choice parameter with a model link beside it; the inherited constructors leave that link
 * for addLinked to set.
 */
#pragma once

#include "plugin/model/ModulatableParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Korvel::DSP
{
class ModulatableChoiceParameter : public juce::AudioParameterChoice, public ModulatableParameter
{
public:
    using juce::AudioParameterChoice::AudioParameterChoice;
    ~ModulatableChoiceParameter() override = default;
};
} // namespace Korvel::DSP
