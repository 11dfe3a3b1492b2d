#pragma once

#include "dsp/blocks/Gate.h"
#include "dsp/modulation/Modulator.h"
#include "dsp/modulation/ParameterBinding.h"

#include <atomic>
#include <memory>

namespace Korvel::DSP
{
class Parameter;

// The gain of a noise gate on the audio input as a modulation source, in 0 .. 1, optionally flipped
// so that it rises while the gate closes.
class GateModulator : public Modulator
{
public:
    GateModulator(std::string name, Nullable<unsigned long> visualizer, Nullable<unsigned long> flip,
                  Nullable<unsigned long> attack, Nullable<unsigned long> release,
                  Nullable<unsigned long> threshold);

    void resolveParameters() override;
    // Audio thread.
    void processBlock(ModulatorData& data, unsigned long n, Range<unsigned long> channels) override;
    // Parameter path: the flip switch.
    bool parameterChanged(Nullable<unsigned long> id, float value) override;

    Gate& getGate() { return *gate; }
    bool isFlipped() const { return flipEnabled.load(); }

    static constexpr float kClosedGainDb = -90.0f;

private:
    std::shared_ptr<Gate> gate;
    Nullable<unsigned long> visualizer;
    Nullable<unsigned long> flip;
    Nullable<unsigned long> attack;
    Nullable<unsigned long> release;
    Nullable<unsigned long> threshold;
    std::atomic<bool> flipEnabled{false};
    ParameterBinding::Source attackValue;
    ParameterBinding::Source releaseValue;
    ParameterBinding::Source thresholdValue;
    // Audio thread: the gate's record, its fixed settings set once; every block binds the same inputs afresh.
    GateData record;
};
} // namespace Korvel::DSP
