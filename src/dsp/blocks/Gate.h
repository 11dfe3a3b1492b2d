#pragma once

#include "dsp/blocks/GateData.h"
#include "dsp/blocks/PeakAnalyser.h"
#include "dsp/blocks/SimpleDelay.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <array>
#include <memory>
#include <vector>

namespace Korvel::DSP
{
// Noise gate on the peak level in dB: opens to gain 1 above the threshold, closes to the closed gain
// below it, moving its gain in straight lines at the attack and release rates.
//
// Gain and open/closed state are kept per channel, indexed by the first channel of the call's range:
// the feedback chain runs the gate once per channel over the same stretch of time, and one shared
// state would ramp twice as fast and couple the channels. A full-range (linked) call uses index 0.
// Clearing leaves the states alone.
class Gate : public ProcessBlockTemplate<GateData>
{
public:
    // `envelopeOnly`: write the gain curve into the output instead of gating it (the gate modulator).
    explicit Gate(bool envelopeOnly);
    ~Gate() override;

    WorkBufCount requiredWorkBufCount() const override { return {4, 0}; }
    // Message thread, while the tree does not process: one state per channel.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Audio thread.
    void processBlock(GateData& data, unsigned long n, Range<unsigned long> channels) override;

    // Audio thread: the gain reached at the last sample of the latest block, of the state at `index`.
    // Channel 0's is what the gate shows.
    float getGain(unsigned long index = 0) const { return states.at(index).gain; }
    bool isClosed(unsigned long index = 0) const { return states.at(index).closed; }
    bool isEnvelopeOnly() const { return envelopeOnly; }

    // A gain whose magnitude is not above this becomes exactly 0.
    static constexpr float kZeroThreshold = 0.00005f;

private:
    struct State
    {
        float gain = 0.0f;
        bool closed = false; // a new gate starts open with its gain at 0, rising
    };

    // The open/closed state and the gain's ramp, sample by sample, toward one of two gains; writes the
    // gain curve to `out`.
    void rampThroughStates(GateData& data, State& state, const float* level, float openGain, float shutGain,
                           float* out, unsigned long index, unsigned long n);

    std::shared_ptr<PeakAnalyser> peakAnalyser;
    std::shared_ptr<SimpleDelay> delay;
    std::vector<State> states;
    bool envelopeOnly = false;
    // The open and closed gains the state aims at, converted for the closed gain in dB they were made for.
    std::array<float, 2> aims{};
    float aimsClosedDb = 0.0f;
    bool aimsKnown = false;
};
} // namespace Korvel::DSP
