#pragma once

#include "dsp/framework/ValueContainer.h"

namespace Korvel::DSP
{
class VisualizableValue;

// The audio side of a numeric parameter: a plain value or a ramped, modulatable one.
class ParameterValue
{
public:
    virtual ~ParameterValue() = default;

    // Any thread: a new target.
    virtual void setValue(float value) = 0;
    virtual void setMonophonicModulation(float) {}
    // Any thread: the last value set (the target, not the ramped output).
    virtual float getRawValue() = 0;
    // Audio thread: the value for the current block.
    virtual ValueContainer getValue(unsigned long voiceIndex) = 0;
    virtual ValueContainer getExternalModulationValue(unsigned long voiceIndex) = 0;
    virtual VisualizableValue* getModulatedValue() { return nullptr; }
    virtual float getRampDuration() = 0;
    // Any thread: a modulation node starts or stops writing into this value.
    virtual void startModulation(bool perChannel) {}
    virtual void endModulation() {}
    // Message thread, while the tree does not process.
    virtual void init(unsigned long channelCount, double sampleRate) {}
    // Audio thread, once per block before and after the blocks ran.
    virtual void process(unsigned long blockSize) {}
    virtual void postProcess(unsigned long blockSize) {}
};
} // namespace Korvel::DSP
