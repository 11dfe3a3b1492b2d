/*
 * JUCE's int parameter plus the model link; no behaviour is added, so bounds and stepping stay
 * JUCE's own.
 */
#pragma once

#include "plugin/model/ModulatableParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Korvel::DSP
{
class ModulatableIntParameter : public juce::AudioParameterInt, public ModulatableParameter
{
public:
    using juce::AudioParameterInt::AudioParameterInt;
    ~ModulatableIntParameter() override = default;
};
} // namespace Korvel::DSP
