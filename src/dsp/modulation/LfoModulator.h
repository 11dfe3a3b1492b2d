#pragma once

#include "dsp/blocks/Lfo.h"
#include "dsp/modulation/LfoModulatorParameters.h"
#include "dsp/modulation/Modulator.h"
#include "dsp/modulation/ParameterBinding.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace Korvel::DSP
{
class Parameter;

// An LFO as a modulation source, mapped from -1 .. 1 to 0 .. 1; one LFO per voice.
class LfoModulator : public Modulator
{
public:
    LfoModulator(std::string name, LfoModulatorParameters parameters);

    void resolveParameters() override;
    // Audio thread.
    void processBlock(ModulatorData& data, unsigned long n, Range<unsigned long> channels) override;
    // Parameter path: waveform, per-voice mode, sync mode and triplets. The LFO takes them at its
    // next block.
    bool parameterChanged(Nullable<unsigned long> id, float value) override;
    bool shouldProcessMono() const override { return false; }
    bool shouldProcessPerVoice() const override { return perVoiceEnabled.load(); }
    // Message thread: never fewer LFOs than before.
    void setVoicesCount(unsigned long count) override;
    void noteOn(unsigned long voice) override;

    Lfo& getLfo(unsigned long voice = 0) { return *lfos.at(voice); }

private:
    static std::shared_ptr<Lfo> makeLfo();
    void selectWaveform(Lfo& lfo, int k);

    // The optional inputs in the order of LfoData: free rate, sync rate, phase, time offset, offset,
    // curve, smooth, reset.
    static constexpr std::size_t kInputs = 8;

    std::atomic<bool> perVoiceEnabled{false};
    std::vector<std::shared_ptr<Lfo>> lfos;
    LfoModulatorParameters parameters;
    std::array<ParameterBinding::Source, kInputs> inputs{};
    // Audio thread: the LFO's record, built once; every block binds the same inputs afresh.
    LfoData record;
};
} // namespace Korvel::DSP
