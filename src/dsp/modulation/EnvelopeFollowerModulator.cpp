#include "dsp/modulation/EnvelopeFollowerModulator.h"

#include "dsp/modulation/ParameterBinding.h"

namespace Korvel::DSP
{
namespace
{
void bindIfResolved(BlockParameterBase& input, const ParameterBinding::Source& p, unsigned long voice,
                    unsigned long offset)
{
    if (p) ParameterBinding::bind(input, p, voice, offset);
}
} // namespace

EnvelopeFollowerModulator::EnvelopeFollowerModulator(std::string modulatorName,
                                                     EnvelopeFollowerModulatorParameters followerParameters)
    : Modulator(std::move(modulatorName)), envelopeFollower(std::make_shared<EnvelopeFollower>()),
      parameters(followerParameters)
{
    addProcessBlock(envelopeFollower);
    id = parameters.visualizer;
    value.displayMin = 0.0f;
    value.displayMax = 1.0f;
    value.displayCentre = 0.0f;
    // The curve is listed too: a route to it must make its source run first, like any other setting.
    addModulableParameters(parameters.gain);
    addModulableParameters(parameters.curve);
    addModulableParameters(parameters.attack);
    addModulableParameters(parameters.release);
}

void EnvelopeFollowerModulator::resolveParameters()
{
    gain = ParameterBinding::resolveSourceIfSet(*parameterList, parameters.gain);
    curve = ParameterBinding::resolveSourceIfSet(*parameterList, parameters.curve);
    attack = ParameterBinding::resolveSourceIfSet(*parameterList, parameters.attack);
    release = ParameterBinding::resolveSourceIfSet(*parameterList, parameters.release);
}

void EnvelopeFollowerModulator::processBlock(ModulatorData& data, unsigned long n,
                                             Range<unsigned long> channels)
{
    EnvelopeFollowerData e;
    std::optional<WorkArrayBuf<float>> silence;
    e.input = audioInput(data.input, silence, n);
    e.output = data.output;
    bindIfResolved(e.gain, gain, voiceIndex, parameterBufferOffset);
    bindIfResolved(e.curve, curve, voiceIndex, parameterBufferOffset);
    bindIfResolved(e.attack, attack, voiceIndex, parameterBufferOffset);
    bindIfResolved(e.release, release, voiceIndex, parameterBufferOffset);
    e.outputScale.value = 1.0f;
    e.outputScale.isSet = true;
    envelopeFollower->processBlock(e, n, outputRange(data, channels));
}
} // namespace Korvel::DSP
