#pragma once

#include "dsp/blocks/BiquadFilter.h"
#include "dsp/blocks/FrequencyShifter.h"
#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/ParameterListUser.h"
#include "dsp/framework/ProcessBlockTemplate.h"
#include "effect/engine/BitcrushBlock.h"
#include "effect/engine/DelayBlock.h"
#include "effect/engine/DistortionBlock.h"
#include "effect/engine/DustBlock.h"
#include "effect/engine/EffectParameter.h"
#include "effect/engine/FilterBlock.h"
#include "effect/engine/FrequencyShifterBlock.h"
#include "effect/engine/GateBlock.h"
#include "effect/engine/PitchShifterBlock.h"
#include "effect/engine/RingModulatorBlock.h"
#include "effect/engine/UtilityBlock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The effect chain inside the main delay's feedback path. The delay hands it every chunk (at most 64
// samples), all channels in one call, before the chunk goes back into the loop. It runs up to five of the
// thirteen effects in the user's order, cross-fades in the cascade frequency shift while
// CascadeShifterOnOff is up, band-limits the loop to 15 .. 22000 Hz and clips it to [-2, 2].
//
// The order arrives as one atomic slot code: bits 6i .. 6i + 5 hold the item index of slot i plus one
// (0: empty), i = 0 .. 4. Every effect exists from construction; a new code only changes which run.
class FeedbackProcessBlock : public Korvel::DSP::ProcessBlockTemplate<Korvel::DSP::BlockDataWithInOut>,
                             public Korvel::DSP::ParameterListUser
{
public:
    static constexpr std::int32_t bitsPerSlot = 6;
    static constexpr std::size_t kSlotCount = 5;
    static constexpr std::size_t kItemCount = 13;
    static constexpr float kClipLevel = 2.0f;
    static constexpr float kBandLowHz = 15.0f;
    static constexpr float kBandHighHz = 22000.0f;

    // Item indices, as FeedbackEffects numbers its values.
    enum Item : unsigned long
    {
        kDistortion = 0,
        kDust = 1,
        kGate = 2,
        kBitcrush = 3,
        kFrequencyShifter = 4,
        kPitchShifter = 5,
        kRingModulator = 6,
        kFeedbackDelay = 7,
        kUtility = 8,
        kHighPass = 9,
        kLowPass = 10,
        kBandPass = 11,
        kPeakFilter = 12
    };

    // Message thread. Every effect starts switched off and every slot empty.
    FeedbackProcessBlock();
    ~FeedbackProcessBlock() override;

    Korvel::DSP::WorkBufCount requiredWorkBufCount() const override { return {1, 1}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Audio thread, for every chunk of the loop: this block's own offset only. The effects in the slots,
    // the cascade and the band limit take it just before they run; the other effects do not run.
    void setBlockBufferOffset(unsigned long offset) override { blockBufferOffset = offset; }
    // A clear reaches the effects and filters through the tree.
    void clearBlock() override {}
    void clearBlock(unsigned long) override {}
    // Audio thread: the data's bus in place over the range. The block buffer offset is the chunk's
    // position in the block the delay is processing.
    void processBlock(Korvel::DSP::BlockDataWithInOut& data, unsigned long n,
                      Korvel::Range<unsigned long> channels) override;

    // Audio thread, before the delay runs the chain over a block: the core's values generation (see
    // DSPCore::getValuesGeneration). While it holds, a cascade switch found off and at rest is still off
    // and is not read again chunk by chunk, and the effects take their parameters' values once (see
    // EffectParameter). Without it the switch and the parameters are read every chunk.
    void setValuesGeneration(std::uint64_t generation)
    {
        valuesGeneration.count = generation;
        valuesGeneration.known = true;
    }

    // Audio thread: whether a chunk of zeros through the chain would leave every part of it as it is and
    // come out as zeros: no effect in the slots runs, no clear is pending, the cascade is off and the
    // band limit holds zeros at its settings.
    bool isQuiet(Korvel::Range<unsigned long> channels);
    // Audio thread: isQuiet's part that no value decides: the order is decoded, no clear is pending and no
    // effect in the slots runs. The rest holds while the values and the chain's state do.
    bool slotsAreQuiet() const;

    // Audio thread: the effect in slot i as last decoded, or null.
    EffectBlock* getSlot(std::size_t i) const { return slots.at(i); }
    const std::shared_ptr<Korvel::DSP::FrequencyShifter>& getCascadeShifter() const { return cascadeShifter; }
    const std::shared_ptr<Korvel::DSP::BiquadFilter>& getBandLimitHighPass() const
    {
        return bandLimitHighPass;
    }
    const std::shared_ptr<Korvel::DSP::BiquadFilter>& getBandLimitLowPass() const { return bandLimitLowPass; }

    // The four filter effects (high-pass, low-pass, band-pass, peak); the editor's filter displays read them.
    std::vector<std::shared_ptr<FilterBlock>> filterBlocks;
    // Through these the core reaches the distortion type and the delay effect's sync.
    std::shared_ptr<FrequencyShifterBlock> frequencyShifterBlock;
    std::shared_ptr<DustBlock> dustBlock;
    std::shared_ptr<GateBlock> gateBlock;
    std::shared_ptr<DistortionBlock> distortionBlock;
    std::shared_ptr<BitcrushBlock> bitcrushBlock;
    std::shared_ptr<PitchShifterBlock> pitchShifterBlock;
    std::shared_ptr<RingModulatorBlock> ringModulatorBlock;
    std::shared_ptr<DelayBlock> delayBlock;
    std::shared_ptr<UtilityBlock> utilityBlock;
    // The thirteen effects in item order; the core switches them with setEnabled.
    std::vector<std::shared_ptr<EffectBlock>> items;

    // Written by the core's parameter thread (exchange), read once per call by the audio thread.
    std::atomic<std::uint32_t> orderCode{0};

private:
    void decode(std::uint32_t code);
    // Out of line, so that a chunk that needs none of them saves no registers for them: the clears effects
    // switched off asked for, the effects in the slots, and the band limit where its pair is not remembered.
    [[gnu::noinline]] void applyPendingClears();
    [[gnu::noinline]] void playSlots(Korvel::DSP::BlockBus& bus, unsigned long n, Korvel::Range<unsigned long> channels);
    [[gnu::noinline]] void limitBand(Korvel::DSP::BlockDataWithInOut& data, unsigned long n,
                                     Korvel::Range<unsigned long> channels);
    // Reads the cascade's switch and, while on, cross-fades the shift in; the caller skips it while the
    // switch rests off in the generation and voice noted.
    void runCascade(Korvel::DSP::BlockBus& bus, unsigned long n, Korvel::Range<unsigned long> channels);
    // The band limit's high-pass and low-pass settings over a bus.
    static void bandLimitSettings(Korvel::DSP::BiquadFilterData& low, Korvel::DSP::BiquadFilterData& high,
                                  const Korvel::DSP::BlockBus& bus);

    std::array<EffectBlock*, kSlotCount> slots{};
    std::uint32_t decodedCode = 0;
    // Raised by an effect switched off (its clear waits): the effects are looked at only then.
    std::atomic<bool> clearsPending{false};
    // Moved on by an effect switched on or off, or cleared; slotsAreQuiet's answer for the count and order it
    // last looked at (audio thread; decode forgets it).
    std::atomic<std::uint32_t> effectChanges{0};
    mutable std::uint32_t slotsQuietAt = 0;
    mutable bool slotsQuietKnown = false;
    mutable bool slotsQuiet = false;
    // The cascade switch as a constant 0 in the generation (and voice) noted, while cascadeRestsOff.
    // The effects read it too (EffectBlock::setValuesGeneration).
    ValuesGeneration valuesGeneration;
    bool cascadeRestsOff = false;
    std::uint64_t cascadeOffGeneration = 0;
    unsigned long cascadeOffVoice = 0;

    std::shared_ptr<Korvel::DSP::FrequencyShifter> cascadeShifter;
    std::shared_ptr<Korvel::DSP::BiquadFilter> bandLimitHighPass;
    std::shared_ptr<Korvel::DSP::BiquadFilter> bandLimitLowPass;
    EffectParameter cascadeOn;
    EffectParameter cascadeShift;
    // The band limit's settings, made once; each chunk sets only their bus.
    Korvel::DSP::BiquadFilterData bandLow;
    Korvel::DSP::BiquadFilterData bandHigh;
    Korvel::DSP::BiquadFilter::SettledPair bandPair;
};
