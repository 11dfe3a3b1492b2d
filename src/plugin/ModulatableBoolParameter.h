/*
 * JUCE's bool parameter does all the host work; the second base adds the link to its model
 * parameter.
 */
#pragma once

#include "plugin/model/ModulatableParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Korvel::DSP
{
class ModulatableBoolParameter : public juce::AudioParameterBool, public ModulatableParameter
{
public:
    using juce::AudioParameterBool::AudioParameterBool;
    ~ModulatableBoolParameter() override = default;
};
} // namespace Korvel::DSP
