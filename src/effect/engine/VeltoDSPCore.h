#pragma once

#include "dsp/blocks/BiquadFilterType.h"
#include "dsp/blocks/Delay.h"
#include "dsp/blocks/DelayData.h"
#include "dsp/blocks/DryWet.h"
#include "dsp/blocks/DryWetData.h"
#include "dsp/blocks/FilterGroup.h"
#include "dsp/blocks/FilterGroupData.h"
#include "dsp/blocks/Gain.h"
#include "dsp/blocks/GainData.h"
#include "dsp/blocks/Limiter.h"
#include "dsp/blocks/LimiterData.h"
#include "dsp/blocks/Spectrogram.h"
#include "dsp/framework/DSPCore.h"
#include "dsp/framework/ProcessBlockContainer.h"
#include "dsp/modulation/EnvelopeFollowerModulator.h"
#include "dsp/modulation/GateModulator.h"
#include "dsp/modulation/LfoModulator.h"
#include "dsp/modulation/MacroModulator.h"
#include "dsp/modulation/ModulationNode.h"
#include "effect/engine/EffectParameter.h"
#include "effect/engine/FeedbackProcessBlock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Korvel::DSP
{
class ParameterValue;
}

// The effect's core. Per sub-block the wet path runs from the input through the input gain and the input
// filters (on a copy, only while either changes it) into the feedback delay (whose loop runs the feedback
// chain), then the limiter, and meets the dry signal in the dry/wet mix (read where it came in, or from a
// copy while an editor is shown or a second bus is played). While an editor is shown both feed a
// spectrogram. Eight modulators drive their destinations through four nodes each.
class VeltoDSPCore : public Korvel::DSP::DSPCore
{
public:
    using Nodes = std::array<std::shared_ptr<Korvel::DSP::ModulationNode>, 4>;

    // Message thread.
    VeltoDSPCore();
    ~VeltoDSPCore() override;

    // The array of process: the dry copy (the wet signal has its own, see wetChannels).
    Korvel::DSP::WorkBufCount requiredWorkBufCount() const override { return {0, 1}; }
    // Message thread, while nothing processes: the core's and the wet signal's buffers for the channels and
    // the longest sub-block.
    void init(unsigned long channels, float rate) override;
    // Parameter path: turns switches and choices into block settings.
    void parameterChanged(Korvel::Nullable<unsigned long> id, float value) override;
    void stringParameterChanged(Korvel::Nullable<unsigned long>, std::string) override {}
    // The thread that changed the effect order: hands the chain its new slot code.
    void stringArrayParameterChanged(Korvel::Nullable<unsigned long> id, StringArrayValues values) override;
    // Audio thread, first in every sub-block: input samples that are not finite become 0 in place, before
    // the modulators or the signal chain read them (one NaN inside the loop's delay would stay for ever);
    // notes whether the input is silence to the bit.
    void preProcess(unsigned long n) override;
    // Audio thread.
    void process(unsigned long n, unsigned long outputBus) override;
    // Audio thread: a silent block while the last one rested and nothing changed since plays zeros and moves
    // the delay's heads and stores on, and nothing else.
    bool playAtRest(unsigned long n) override;
    // A clear may leave the chain other than the skip last found it.
    void clearBlock() override { mayPlayAtRest = false; }
    void clearBlock(unsigned long) override { mayPlayAtRest = false; }

    // Whether a silent block that provably plays silence skips the signal chain (see process). It plays
    // what the chain would play, to the bit; the engine's tests switch it off to compare the two. Not for
    // use while anything processes.
    static inline bool silentBlocksSkipped = true;
    // Whether the blocks' inputs, once connected, are kept while no value runs (see process) instead of
    // connected again every block, and the loop's cascade switch, found off, is not read again meanwhile;
    // the engine's tests switch it off to compare the two. Not for use while anything processes.
    static inline bool connectionsKept = true;
    // Whether a block whose wet signal the limiter leaves alone or glides back, and whose mix is a sum, is
    // limited and mixed in one pass (see mixWhileQuiet, mixWhileReleasing); the engine's tests switch it off to
    // compare the two. Not for use while anything processes.
    static inline bool limitAndMixInOnePass = true;
    // Audio thread (or after it ran): the blocks that skipped the chain so far.
    unsigned long getSkippedBlocks() const { return skippedBlocks; }
protected:
    // The main delay's stores in use and those of the effects switched on.
    void commitMemoryInUse() override;

public:

    // The slot code of an effect order: item index + 1 per set entry, six bits per slot from slot 0,
    // empty entries taking no slot, at most five.
    static std::uint32_t orderCodeFor(const StringArrayValues& values);

    std::shared_ptr<Korvel::DSP::MacroModulator> macro1;
    Nodes macro1Nodes;
    std::shared_ptr<Korvel::DSP::MacroModulator> macro2;
    Nodes macro2Nodes;
    std::shared_ptr<Korvel::DSP::LfoModulator> lfo1;
    Nodes lfo1Nodes;
    std::shared_ptr<Korvel::DSP::LfoModulator> lfo2;
    Nodes lfo2Nodes;
    std::shared_ptr<Korvel::DSP::LfoModulator> lfo3;
    Nodes lfo3Nodes;
    std::shared_ptr<Korvel::DSP::EnvelopeFollowerModulator> envelopeFollower1;
    Nodes envelopeFollower1Nodes;
    std::shared_ptr<Korvel::DSP::EnvelopeFollowerModulator> envelopeFollower2;
    Nodes envelopeFollower2Nodes;
    std::shared_ptr<Korvel::DSP::GateModulator> gateModulator;
    Nodes gateModulatorNodes;

    std::vector<Korvel::DSP::BiquadFilterType> inputFilterTypes;
    std::shared_ptr<Korvel::DSP::Gain> inputGain;
    // Read by the editor's input-filter display.
    std::shared_ptr<Korvel::DSP::FilterGroup> inputFilters;
    std::shared_ptr<FeedbackProcessBlock> feedbackChain;
    // Entry 0 analyses the dry input, entry 1 the limited wet signal; the editor reads both.
    std::vector<std::shared_ptr<Korvel::DSP::Spectrogram>> spectrograms;
    std::shared_ptr<Korvel::DSP::Delay> delay;
    std::shared_ptr<Korvel::DSP::DryWet> dryWet;
    std::shared_ptr<Korvel::DSP::Limiter> limiter;

private:
    void wireModulation();
    // A filter's frequency and resonance: both constants once both settled, otherwise both buffers.
    void connectFilter(EffectParameter& frequency, EffectParameter& resonance,
                       Korvel::DSP::BlockParameterBase& frequencyInput, Korvel::DSP::BlockParameterBase& resonanceInput);
    // Whether either input filter is switched on (any thread).
    bool inputFiltersOn() const { return inputFiltersSwitchedOn.load(std::memory_order_relaxed); }
    // Audio thread: the block's input is zeros (+0) and the chain rests where zeros keep it; where the
    // delay's heads read only zeros too (the delay's skip judges that), the block plays zeros and changes
    // nothing but the delay's heads, positions and stores.
    bool blockIsIdle();
    // Audio thread: the last block skipped the chain with every delay head at rest, and the values, the
    // input filters, the limiter and the chain's slots are still as then (the limiter and the chain keep
    // their state while skipped), so the skip's findings hold again for a silent input if the delay's own
    // settings do.
    bool stillAtRest() const;
    // Audio thread: the input is +0 throughout (all bits clear) on every channel.
    bool inputIsSilent(unsigned long n) const;
    // The wet signal of every block that plays (the delay's output, limited, then mixed): the core's own,
    // not a loan from the pool per block, sized at init.
    std::vector<float> wetSamples;
    std::vector<float*> wetChannels;
    // Audio thread: points the records' inputs at the values, unless they still do.
    void connectRecords();
    // Audio thread: the block's output as wet + dry for as long as the limiter would leave the wet samples
    // alone (from the start up to the first louder one, or the whole block); returns how far it got, 0 where
    // the limiter or the mix has other work.
    unsigned long mixWhileQuiet(Korvel::DSP::LimiterData& limit, Korvel::DSP::DryWetData& mix, unsigned long n);
    // Audio thread: while the limiter glides back from a reduction over quiet samples, the block's output as
    // limited wet + dry in the glide's pass, from the start (the limiter limits the rest); returns how far it
    // got, 0 where the limiter or the mix has other work. With `keepWet` the wet signal is left limited too.
    unsigned long mixWhileReleasing(Korvel::DSP::LimiterData& limit, Korvel::DSP::DryWetData& mix, unsigned long n,
                                    bool keepWet);
    // The records keep their inputs from block to block: while no value has run since they were
    // connected (most blocks), they hold what connecting again would give.
    bool recordsStillConnected() const
    {
        return connectionsKept && recordsConnected && connectedGeneration == getValuesGeneration() &&
               connectedOffset == parameterBufferOffset && connectedVoice == voiceIndex;
    }

    // The values process reads, resolved at construction so that the audio thread never searches the list.
    struct Values
    {
        Values();
        EffectParameter inputGain;
        EffectParameter highPassFrequency;
        EffectParameter highPassResonance;
        EffectParameter lowPassFrequency;
        EffectParameter lowPassResonance;
        EffectParameter freeTime;
        EffectParameter syncTime;
        EffectParameter timeOffset;
        EffectParameter feedback;
        EffectParameter pingPongStereo;
        EffectParameter inertia;
        EffectParameter freeze;
        EffectParameter kill;
        EffectParameter dryWet;
    } values;

    // The data records of process's blocks, kept between blocks with their inputs connected (see
    // process); the buses are set every block.
    struct Records
    {
        explicit Records(FeedbackProcessBlock* feedback) : chain(&chainData, feedback)
        {
            limit.threshold.value = 0.0f;
            limit.threshold.isSet = true;
            limit.release.value = 100.0f;
            limit.release.isSet = true;
            limit.lookahead = 0;
        }
        Korvel::DSP::GainData gain;
        Korvel::DSP::DelayData echo;
        Korvel::DSP::LimiterData limit;
        Korvel::DSP::DryWetData mix;
        Korvel::DSP::BlockDataWithInOut chainData;
        Korvel::DSP::ProcessBlockContainer<Korvel::DSP::BlockDataWithInOut> chain;
    } records;
    bool recordsConnected = false;
    // Audio thread: the delay's last call had the records as they are (no connect since).
    bool echoAsLastCall = false;
    // Whether the connected input gain is a settled unity (worked out when the records connect).
    bool gainLeavesInputUnchanged = false;
    std::uint64_t connectedGeneration = 0;
    unsigned long connectedOffset = 0;
    unsigned long connectedVoice = 0;

    // What the input filters' switch last set on both filters (they start switched on): read every block
    // without reaching into the two filters.
    std::atomic<bool> inputFiltersSwitchedOn{true};
    unsigned long skippedBlocks = 0;
    // Audio thread: the values count of the last block that skipped the chain with the delay's heads at rest
    // (mayPlayAtRest is set from that block on, until a block that does anything else or a clear).
    std::uint64_t restingGeneration = 0;
    // Audio thread: the sub-block's input, as preProcess found it, is +0 throughout (all bits clear).
    bool inputSilent = false;
    // Audio thread: playAtRest found this sub-block's input silent already; preProcess need not look again.
    bool inputSilenceKnown = false;
    // Its vector of filter records is filled here once: filling it per call would allocate.
    Korvel::DSP::FilterGroupData inputFilterData;
};
