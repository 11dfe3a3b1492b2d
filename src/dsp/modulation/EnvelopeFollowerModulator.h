#pragma once

#include "dsp/blocks/EnvelopeFollower.h"
#include "dsp/modulation/EnvelopeFollowerModulatorParameters.h"
#include "dsp/modulation/Modulator.h"

#include <memory>

namespace Korvel::DSP
{
class Parameter;

// The envelope of the audio input as a modulation source, in 0 .. 1.
class EnvelopeFollowerModulator : public Modulator
{
public:
    EnvelopeFollowerModulator(std::string name, EnvelopeFollowerModulatorParameters parameters);

    void resolveParameters() override;
    // Audio thread.
    void processBlock(ModulatorData& data, unsigned long n, Range<unsigned long> channels) override;

    EnvelopeFollower& getEnvelopeFollower() { return *envelopeFollower; }

private:
    std::shared_ptr<EnvelopeFollower> envelopeFollower;
    EnvelopeFollowerModulatorParameters parameters;
    Parameter* gain = nullptr;
    Parameter* curve = nullptr;
    Parameter* attack = nullptr;
    Parameter* release = nullptr;
};
} // namespace Korvel::DSP
