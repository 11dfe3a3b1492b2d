#pragma once

#include "dsp/blocks/GateData.h"
#include "dsp/blocks/PeakAnalyser.h"
#include "dsp/blocks/SimpleDelay.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <array>
#include <limits>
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

    WorkBufCount requiredWorkBufCount() const override { return {6, 0}; }
    // Message thread, while the tree does not process: one state per channel.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Audio thread.
    void processBlock(GateData& data, unsigned long n, Range<unsigned long> channels) override;
    // Audio thread: channels a and b, their audio in xa and xb, each gated on its own level with its own state,
    // as two calls over one buffer each gate them (the feedback chain's stereo call); where both ramp through
    // their states, in one pass side by side. data's buses are not read; they are left pointing at xb.
    void processPair(GateData& data, float* xa, unsigned long a, float* xb, unsigned long b, unsigned long n);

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
    // Whether the state at `index` holds closed over the block with its gain, every magnitude of the peaked
    // channels lying below `quiet` (levelBounds'); then its levels need not be taken.
    bool staysClosed(GateData& data, Range<unsigned long> peaked, float quiet, unsigned long index, unsigned long n);
    // The output for a gain that holds over the block: the envelope, or the audio (delayed by the look-ahead)
    // times the gain.
    void playHeldGain(GateData& data, float held, unsigned long n, Range<unsigned long> channels);
    // The audio the gain applies to, late by the look-ahead.
    void delayByLookahead(GateData& data, unsigned long n);
    // The gate past its level: state, gain and audio for the state at channels.first.
    void gateOnLevel(GateData& data, const float* level, unsigned long n, Range<unsigned long> channels);
    // Whether the settings hold still and the level never crosses them: the state holds over the block.
    bool holdsState(const GateData& data, const State& state, const float* level, unsigned long index,
                    unsigned long n) const;
    // Whether the state and ramp run in one loop toward the two aims (a closed gain that holds).
    bool takesOneLoop(const GateData& data, const State& state, const float* level, unsigned long index,
                      unsigned long n) const;
    // The aims for this closed gain in dB.
    void aimAt(float closedDb);
    // Where channels a and b compare their levels with one threshold and hysteresis over the block (finite,
    // within +-600 dB): magnitudes whose levels lie safely below the lower of the threshold and the opening
    // level (quiet) and above the higher (loud), for Vec::decibelsOfMagnitudesBetween; false otherwise.
    bool levelBounds(const GateData& data, unsigned long a, unsigned long b, float& quiet, float& loud);

    std::shared_ptr<PeakAnalyser> peakAnalyser;
    std::shared_ptr<SimpleDelay> delay;
    std::vector<State> states;
    bool envelopeOnly = false;
    // The open and closed gains the state aims at, converted for the closed gain in dB they were made for.
    std::array<float, 2> aims{};
    float aimsClosedDb = 0.0f;
    bool aimsKnown = false;
    // The last bounds levelBounds made, for the levels they were made for.
    float boundsLow = std::numeric_limits<float>::quiet_NaN();
    float boundsHigh = std::numeric_limits<float>::quiet_NaN();
    float quietMagnitude = 0.0f;
    float loudMagnitude = 0.0f;
};
} // namespace Korvel::DSP
