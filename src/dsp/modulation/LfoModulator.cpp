/*
 * Runs LFOs as a modulation source and maps their swing to 0 .. 1. Continuous inputs are looked up
 * by resolveParameters() and bound by processBlock() into one record that all the LFOs share,
 * while switches and choices come in through parameterChanged() and go straight into the LFOs. In
 * per-voice mode a voice runs the LFO of its own index, otherwise LFO 0 serves. The order of the
 * inputs is the same in kTargets and in the id list of resolveParameters(), and a change to one
 * needs the same change in the other.
 */
#include "dsp/modulation/LfoModulator.h"

#include "dsp/modulation/ParameterBinding.h"

namespace Korvel::DSP
{
namespace
{
// The waveform choices "Cos", "Tri", "Saw", "iSaw", "Square" and the oscillator shapes they select.
constexpr unsigned kShapeOfWaveform[] = {Oscillator::Cosine, Oscillator::Triangle, Oscillator::RisingSaw,
                                         Oscillator::FallingSaw, Oscillator::Square};
// Choices 0 to 4 index the table above; from 5 on the random oscillator takes over.
constexpr int kFirstRandomWaveform = 5;
// The record's optional inputs in the order of the inputs resolved.
constexpr BlockParameter<Requirement::Optional> LfoData::*kTargets[] = {
    &LfoData::freeRate, &LfoData::syncRate, &LfoData::phase,  &LfoData::timeOffset,
    &LfoData::offset,   &LfoData::curve,    &LfoData::smooth, &LfoData::reset};
} // namespace

LfoModulator::LfoModulator(std::string modulatorName, LfoModulatorParameters lfoParameters)
    : Modulator(std::move(modulatorName)), parameters(lfoParameters)
{
    // LFO 0 has to exist from the start, since processBlock() uses it whenever per-voice mode is
    // off.
    lfos.push_back(makeLfo());
    // The phasor sums a buffer of rates but ramps by a constant one: a settled rate is summed as its buffer was.
    record.freeRateSummed = true;
    id = parameters.visualizer;
    value.displayMin = 0.0f;
    value.displayMax = 1.0f;
    // An LFO value of 0 lands here after the scaling set in makeLfo().
    value.displayCentre = 0.5f;
    for (const auto& p : {parameters.freeRate, parameters.syncRate, parameters.phase, parameters.timeOffset,
                          parameters.offset, parameters.curve, parameters.smooth, parameters.reset})
        if (p.has_value()) addModulableParameters(p);
    for (auto& lfo : lfos)
        addProcessBlock(lfo);
}

void LfoModulator::resolveParameters()
{
    // Entry i ends up in the record field kTargets[i], so swapping two ids here would feed each
    // one to the other's input.
    const Nullable<unsigned long> ids[kInputs] = {
        parameters.freeRate, parameters.syncRate, parameters.phase,  parameters.timeOffset,
        parameters.offset,   parameters.curve,    parameters.smooth, parameters.reset};
    for (std::size_t i = 0; i < kInputs; ++i)
        inputs[i] = ParameterBinding::resolveSourceIfSet(*parameterList, ids[i]);
}

void LfoModulator::processBlock(ModulatorData& data, unsigned long n, Range<unsigned long> channels)
{
    // Stops the build if an input is added to one list but not to the count.
    static_assert(std::size(kTargets) == kInputs);
    record.bus = data.output;
    // An input without a source is skipped, and its record field stays as it was.
    for (std::size_t i = 0; i < kInputs; ++i)
        if (inputs[i]) ParameterBinding::bind(record.*kTargets[i], inputs[i], voiceIndex, parameterBufferOffset);

    // With per-voice mode on, voiceIndex must be below the count given to setVoicesCount(); at()
    // throws otherwise.
    Lfo& lfo = *lfos.at(perVoiceEnabled.load() ? voiceIndex : 0);
    lfo.processBlock(record, n, outputRange(data, channels));
}

std::shared_ptr<Lfo> LfoModulator::makeLfo()
{
    auto lfo = std::make_shared<Lfo>();
    // -1 .. 1 as 0 .. 1, in the LFO's own last pass.
    lfo->outputScale = 0.5f;
    lfo->outputOffset = 0.5f;
    return lfo;
}

// Choice 2 is periodic and takes the rising saw; 5 and 6 are random and differ in randomVariant,
// false for 5 and true for 6. Any other choice leaves the oscillator type and the variant as they
// were. The mode and type are set before the phase offset is worked out, because that step reads
// both back.
void LfoModulator::selectWaveform(Lfo& lfo, int k)
{
    lfo.waveform.exchange(k);
    lfo.randomMode.exchange(k >= kFirstRandomWaveform ? Lfo::Random : Lfo::Periodic);
    if (k >= 0 && k < kFirstRandomWaveform)
        lfo.getOscillator().setType(kShapeOfWaveform[k]);
    else if (k == kFirstRandomWaveform || k == kFirstRandomWaveform + 1)
        lfo.getRandomOscillator().getSampleAndHold().randomVariant.exchange(k != kFirstRandomWaveform);

    // The LFO's own phasor carries the shape's phase offset, so a cosine or triangle starts at 0.
    const float offset = lfo.randomMode.load() == Lfo::Periodic
                             ? lfo.getOscillator().getPhaseOffsets().at(lfo.getOscillator().getType())
                             : 0.0f;
    // Set for random waveforms too: their 0 replaces the offset an earlier periodic shape left
    // behind.
    lfo.getPhasor().setFixedOffset(offset);
}

bool LfoModulator::parameterChanged(Nullable<unsigned long> changed, float v)
{
    if (!changed.has_value()) return false;
    const int k = ParameterBinding::choiceIndex(v);
    if (changed == parameters.waveform)
    {
        for (auto& lfo : lfos)
            selectWaveform(*lfo, k);
        return true;
    }
    if (changed == parameters.perVoice)
    {
        perVoiceEnabled.exchange(k != 0);
        // All voices then run in phase. Only a synth has more than one LFO here.
        if (k != 0 && lfos.size() > 1)
        {
            // LFO 0 is the one that runs while the mode is off, so its phases, one per channel,
            // are handed to the others.
            std::vector<float> phases;
            for (unsigned long c = 0; c < lfos.front()->getNumChannels(); ++c)
                phases.push_back(lfos.front()->getPhasor().getPhase(c));
            for (std::size_t i = 1; i < lfos.size(); ++i)
                lfos[i]->getPhasor().setPhases(phases);
        }
        return true;
    }
    if (changed == parameters.syncMode)
    {
        for (auto& lfo : lfos)
        {
            lfo->syncMode.exchange(k);
            // Choice 2 alone keeps the phasor synced at all times.
            lfo->getPhasor().setSyncMode(k == 2 ? Phasor::Always : Phasor::OnStartAndLoop);
        }
        return true;
    }
    if (changed == parameters.noTriplets)
    {
        // The parameter forbids triplets and the flag allows them, so the sense is turned round:
        // choice 0 allows.
        for (auto& lfo : lfos)
            lfo->tripletsAllowed.exchange(k == 0);
        return true;
    }
    return false;
}

void LfoModulator::setVoicesCount(unsigned long count)
{
    Modulator::setVoicesCount(count);
    // A lower count removes nothing, and the LFOs already there keep their phases.
    while (lfos.size() < count)
    {
        lfos.push_back(makeLfo());
        addProcessBlock(lfos.back());
    }
}

void LfoModulator::noteOn(unsigned long voice)
{
    // With the mode off the LFO is shared, so a new note must not restart it under the voices
    // already sounding.
    if (perVoiceEnabled.load()) lfos.at(voice)->getPhasor().setPhases(0.0f);
}
} // namespace Korvel::DSP
