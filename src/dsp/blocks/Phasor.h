#pragma once

#include "dsp/blocks/PhasorData.h"
#include "dsp/blocks/SigmoidCurve.h"
#include "dsp/blocks/TriggerFinder.h"
#include "dsp/framework/Buffer.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Korvel::DSP
{
// A phase ramp (0 .. 1 per cycle) per channel, free running or locked to the song position, with
// offsets and a curve applied to the phase.
class Phasor : public ProcessBlockTemplate<PhasorData>
{
public:
    // How the phase follows the transport while the host plays.
    enum SyncMode
    {
        Free = 0,           // never
        OnStartAndLoop = 1, // when playback starts and at loop wraps
        Always = 2          // at every block
    };

    Phasor();

    WorkBufCount requiredWorkBufCount() const override { return {1, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Message thread, while the tree does not process.
    void init(unsigned long channels, float rate) override;
    // Audio thread (or between blocks).
    void clearBlock() override;
    void clearBlock(unsigned long channel) override;
    // Audio thread.
    void processBlock(PhasorData& data, unsigned long n, Range<unsigned long> channels) override;
    // Audio thread: the ramps alone, free running, into the bus: no sync, fixed offset, offsets, curve, reset
    // or wrap, each from its channel's phase, which moves on as processBlock moves it. For a caller that wraps
    // one ramp more than one way (the frequency shifter's two carriers). Channels with the first one's
    // frequency and phase are left unwritten and take its phase on; channelsWereShared() then says so.
    void rampOnly(PhasorData& data, unsigned long n, Range<unsigned long> channels);

    // Message thread, while the tree does not process: restarts the ramp at the finder's triggers in
    // the `reset` input. Nothing in the product uses it.
    void attachResetFinder(std::shared_ptr<TriggerFinder> finder);

    // Message thread, before init: keeps the offsets a held, summed frequency (PhasorData::heldFrequencySummed)
    // adds over a block. The sum starts from 0 every block, so while the frequency holds they are the same
    // every block: the ramp is then one pass over them instead of a sum carried sample by sample.
    void keepHeldRamp() { keepsHeldRamp = true; }

    // Any thread. Handed over at the start of the next block.
    void setSyncMode(int mode);
    void setFixedOffset(float cycles);
    void setPhases(float phase);
    void setPhases(const std::vector<float>& perChannel);

    // Audio thread (the values in use).
    int getSyncMode() const { return syncMode; }
    float getFixedOffset() const { return fixedOffset; }
    float getPhase(unsigned long channel) const { return phases.at(channel); }
    // Audio thread: whether the last processBlock found every channel of its range with the first one's
    // inputs and phase, and wrote them copies of its ramp.
    bool channelsWereShared() const { return channelsShared; }

private:
    void applyPendingSettings();
    void resynchronise(const PhasorData& data, double quarterNotes, double quartersPerSecond,
                       unsigned long at, unsigned long n, Range<unsigned long> channels);
    bool sharesFirstChannel(const PhasorData& data, unsigned long first, unsigned long c, unsigned long from,
                            unsigned long count) const;
    void generate(PhasorData& data, unsigned long from, unsigned long count, Range<unsigned long> channels);
    void ramp(const PhasorData& data, unsigned long c, float* out, unsigned long from, unsigned long count);
    const float* heldRampFor(float frequency, unsigned long count);
    // The held ramp's offsets where channel c's ramp is made from them (a held, summed frequency and no reset),
    // otherwise null.
    const float* heldOffsetsFor(const PhasorData& data, unsigned long c, unsigned long count);

    std::shared_ptr<SigmoidCurve> curveShaper;
    std::shared_ptr<TriggerFinder> resetFinder;
    std::vector<std::vector<unsigned long>> resetTriggers;

    float fixedOffset = 0.0f;
    int syncMode = Free;
    bool resetEnabled = false;
    bool wasPlaying = false;
    bool channelsShared = false;
    std::vector<float> phases;

    // The held ramp's offsets: entry i is what the summed ramp adds to the phase at sample i, for the
    // frequency whose bits are heldFrequency; heldLength entries are known, heldSum is the sum after the last.
    bool keepsHeldRamp = false;
    Buffer<float> heldRamp;
    unsigned long heldLength = 0;
    std::uint32_t heldFrequency = 0;
    float heldSum = 0.0f;

    std::atomic<int> pendingSyncMode{Free};
    std::atomic<float> pendingFixedOffset{0.0f};
    std::atomic<bool> settingsPending{false};

    std::mutex pendingPhasesLock; // the audio thread only tries it
    std::vector<float> pendingPhases;
    std::atomic<bool> phasesPending{false};
};
} // namespace Korvel::DSP
