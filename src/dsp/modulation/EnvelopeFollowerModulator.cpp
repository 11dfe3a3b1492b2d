/*
 * Runs an envelope follower on the audio input and writes its result to the modulator's output.
 * The constructor registers the follower and the settings that can be modulated, and
 * resolveParameters turns the ids into sources. Each processBlock then binds those sources into
 * one reused record before the follower runs, so sources have to be resolved before their settings
 * take effect.
 */
#include "dsp/modulation/EnvelopeFollowerModulator.h"

#include "dsp/modulation/ParameterBinding.h"

namespace Korvel::DSP
{
namespace
{
void bindIfResolved(BlockParameterBase& input, const ParameterBinding::Source& p, unsigned long voice,
                    unsigned long offset)
{
    // An unresolved source leaves the input as the record already holds it.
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
    // Set once here because processBlock never rebinds it: a constant 1 for the record's whole
    // life.
    record.outputScale.value = 1.0f;
    record.outputScale.isSet = true;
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
    // Declared at function scope because a loan ends with its WorkArrayBuf: a buffer borrowed for
    // the input must last until the follower has read it.
    std::optional<WorkArrayBuf<float>> silence;
    record.input = audioInput(data.input, silence, n);
    record.output = data.output;
    bindIfResolved(record.gain, gain, voiceIndex, parameterBufferOffset);
    bindIfResolved(record.curve, curve, voiceIndex, parameterBufferOffset);
    bindIfResolved(record.attack, attack, voiceIndex, parameterBufferOffset);
    bindIfResolved(record.release, release, voiceIndex, parameterBufferOffset);
    envelopeFollower->processBlock(record, n, outputRange(data, channels));
}
} // namespace Korvel::DSP
