#pragma once

#include "dsp/blocks/DelayRead.h"
#include "dsp/blocks/DelayWrite.h"
#include "dsp/blocks/GranularPitchShifterData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <memory>
#include <vector>

namespace Korvel::DSP
{
// Two-tap delay-line pitch shifter: per channel, two read heads half a grain apart sweep their delay
// through one grain length at a rate set by the transposition, each faded in and out by a half-sine
// window, and are summed.
class GranularPitchShifter : public ProcessBlockTemplate<GranularPitchShifterData>
{
public:
    struct ChannelData
    {
        float grainPhase = 0.0f; // head A's phase at the start of the next block, in cycles
        std::vector<std::shared_ptr<DelayWrite>> writes;
        std::vector<std::shared_ptr<DelayRead>> reads;
    };

    static constexpr float kMaxDelayMs = 5000.0f;

    WorkBufCount requiredWorkBufCount() const override { return {6, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Message thread, while the tree does not process: rebuilds every channel (zeroed stores, phase 0)
    // and replaces the previous read heads among the children.
    void init(unsigned long channels, float rate) override;
    // Audio thread (or between blocks): zeroes the stores, so the shifter never replays old audio.
    // A channel beyond the initialised count throws std::out_of_range.
    void clearBlock() override;
    void clearBlock(unsigned long channel) override;
    // Audio thread. Reads at most 64 samples per call are safe for the stores' fixed lag.
    void processBlock(GranularPitchShifterData& data, unsigned long n,
                      Range<unsigned long> channels) override;

    // The transposition factor of a number of semitones: 2^(semitones / 12), as a ratio of note
    // frequencies.
    static float pitchRatio(float semitones);

    const ChannelData& getChannel(unsigned long channel) const { return *channels.at(channel); }
    // Message thread (or any but the audio thread): backs the stores with memory.
    void commitStores();

private:
    std::vector<std::unique_ptr<ChannelData>> channels;
    float maxDelayMs = kMaxDelayMs;
};
} // namespace Korvel::DSP
