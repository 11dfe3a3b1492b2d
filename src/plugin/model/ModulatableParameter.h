#pragma once

#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterValueType.h"

namespace Korvel::DSP
{
// What a host parameter answers to hosts that modulate parameters themselves. These stand where the
// CLAP parameter-capability interface would; a host without that interface never calls them.
class ModulatableParameter
{
public:
    virtual ~ModulatableParameter() = default;

    // Any thread: only a ramped value takes outside modulation.
    virtual bool supportsMonophonicModulation()
    {
        return modelParameter != nullptr && modelParameter->valueType == ParameterValueType::Continuous;
    }
    // Audio thread: lock-free; the value only notes that modulation has started.
    virtual void applyMonophonicModulation(double amount)
    {
        if (modelParameter != nullptr && modelParameter->parameterValue != nullptr)
            modelParameter->parameterValue->setMonophonicModulation(static_cast<float>(amount));
    }
    virtual bool supportsPolyphonicModulation() { return false; }
    virtual void applyPolyphonicModulation(int noteId, short portIndex, short channel, short key,
                                           double amount)
    {
    }

    // Not owned: the model parameter outlives the host parameter.
    Parameter* modelParameter = nullptr;
};
} // namespace Korvel::DSP
