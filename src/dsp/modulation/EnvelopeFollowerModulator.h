#pragma once

#include "dsp/blocks/EnvelopeFollower.h"
#include "dsp/modulation/EnvelopeFollowerModulatorParameters.h"
#include "dsp/modulation/Modulator.h"
#include "dsp/modulation/ParameterBinding.h"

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
    ParameterBinding::Source gain;
    ParameterBinding::Source curve;
    ParameterBinding::Source attack;
    ParameterBinding::Source release;
    // Audio thread: the follower's record, built once; every block binds the same inputs afresh.
    EnvelopeFollowerData record;
};
} // namespace Korvel::DSP
