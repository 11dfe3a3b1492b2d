/*
 * Runs a noise gate over the modulator's audio input and uses the gate's output as the modulation
 * signal, turned upside down when the flip switch is on. resolveParameters() looks up the sources
 * of attack, release and threshold, and processBlock() binds them into one reused record, so the
 * lookup has to come first. The switch takes another path: parameterChanged() stores it in an
 * atomic that processBlock() reads once the gate has run.
 */
#include "dsp/modulation/GateModulator.h"

#include "dsp/modulation/ParameterBinding.h"
#include "dsp/vector/Vec.h"

namespace Korvel::DSP
{
GateModulator::GateModulator(std::string modulatorName, Nullable<unsigned long> visualizerId,
                             Nullable<unsigned long> flipId, Nullable<unsigned long> attackId,
                             Nullable<unsigned long> releaseId, Nullable<unsigned long> thresholdId)
    : Modulator(std::move(modulatorName)), gate(std::make_shared<Gate>(true)), visualizer(visualizerId),
      flip(flipId), attack(attackId), release(releaseId), threshold(thresholdId)
{
    addProcessBlock(gate);
    id = visualizer;
    value.displayMin = 0.0f;
    value.displayMax = 1.0f;
    value.displayCentre = 0.0f;
    addModulableParameters(attack);
    addModulableParameters(release);
    addModulableParameters(threshold);
    record.hysteresis.value = 0.0f;
    record.hysteresis.isSet = true;
    record.closedGain.value = kClosedGainDb;
    record.closedGain.isSet = true;
    record.lookahead = 0;
}

void GateModulator::resolveParameters()
{
    attackValue = ParameterBinding::resolveSource(*parameterList, attack);
    releaseValue = ParameterBinding::resolveSource(*parameterList, release);
    thresholdValue = ParameterBinding::resolveSource(*parameterList, threshold);
}

void GateModulator::processBlock(ModulatorData& data, unsigned long n, Range<unsigned long> channels)
{
    // Lives until the end of the block because record.input may point into it while the gate runs.
    std::optional<WorkArrayBuf<float>> silence;
    record.input = audioInput(data.input, silence, n);
    record.output = data.output;
    ParameterBinding::bind(record.threshold, thresholdValue, voiceIndex, parameterBufferOffset);
    ParameterBinding::bind(record.attack, attackValue, voiceIndex, parameterBufferOffset);
    ParameterBinding::bind(record.release, releaseValue, voiceIndex, parameterBufferOffset);

    const Range<unsigned long> run = outputRange(data, channels);
    gate->processBlock(record, n, run);
    // Turns x into 1 - x in place: 0.25 becomes 0.75, and a closed gate near 0 reads near 1.
    if (flipEnabled.load())
        for (unsigned long c : run)
            if (float* x = data.output.channelData(c)) Vec::scaleOffset(x, -1.0f, 1.0f, x, n);
}

bool GateModulator::parameterChanged(Nullable<unsigned long> changed, float v)
{
    // An empty id is refused first, so it cannot match a flip parameter that was never set.
    if (!changed.has_value() || changed != flip) return false;
    flipEnabled.exchange(ParameterBinding::choiceIndex(v) != 0);
    return true;
}
} // namespace Korvel::DSP
