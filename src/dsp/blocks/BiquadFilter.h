#pragma once

#include "dsp/blocks/AccelerateBiquadState.h"
#include "dsp/blocks/BiquadCoefficients.h"
#include "dsp/blocks/BiquadFilterData.h"
#include "dsp/blocks/FilterUIValueProcessor.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Korvel::DSP
{
// One biquad per channel (optionally several in series), run in double precision. Modulated frequency
// and resonance are followed in sub-blocks of `updateInterval` samples, and the frequency moves by at
// most a factor 1.1 per recomputation so sweeps don't click.
class BiquadFilter : public ProcessBlockTemplate<BiquadFilterData>, public FilterUIValueProcessor
{
public:
    // What the audio thread last used for one channel, after clamping and the step limit.
    struct ChannelData
    {
        float frequency = 0.0f;
        float resonance = 0.0f;
        float gain = 0.0f;
        bool dirty = false; // forces the next recomputation (after a sample-rate change)
        BiquadFilterType type = LowPass;
        BiquadCoefficients coefficients;
    };

    // Two single-stage filters' histories on two channels, which a memo of a call over both holds between
    // such calls, in the order the pass reads them, instead of gathering them from the filters' four states
    // per channel and scattering them back every call; whatever else reads or writes a filter's states first
    // hands them back. Audio thread only.
    class HeldPair
    {
    public:
        HeldPair() = default;
        HeldPair(const HeldPair&) = delete;
        HeldPair& operator=(const HeldPair&) = delete;
        ~HeldPair() { release(); }

    private:
        friend class BiquadFilter;
        // Hands the histories back to the filters' states, if it holds them.
        void release();
        // Whether the memo was taken; a filter's end forgets it.
        bool known = false;
        BiquadFilter* first = nullptr;
        BiquadFilter* second = nullptr;
        // Where the histories live, in the vector layer's order: section s, entry j, lane i at
        // (4 s + j) * 2 + i; the first `entries` of them (one section: 8).
        double* histories[16]{};
        int entries = 16;
        // While holding: the histories themselves, in that order; the states' copies are stale.
        bool holding = false;
        double history[16]{};
    };

    // What processSettledPair keeps from a call over two channels on two buffers, so that the next call
    // at the same settings, with neither filter designed anew since, skips the settled check and the
    // packing of the coefficients: a loop's band limit runs this every chunk. It holds the histories between
    // such calls.
    class SettledPair : public HeldPair
    {
    public:
        // Every call through this memo that returns true also clips what the pair played to [low, high],
        // as Vec::clip does (in the same pass where it can).
        void clipOutputTo(float low, float high)
        {
            clips = true;
            clipLow = low;
            clipHigh = high;
        }
        // The caller's word that every call through this memo hands the pair the very settings of the first
        // (constants of its own, only their bus moving): a memo taken holds for them without comparing them.
        void settingsNeverChange() { fixedSettings = true; }

    private:
        friend class BiquadFilter;
        bool fixedSettings = false;
        bool clips = false;
        float clipLow = 0.0f, clipHigh = 0.0f;
        std::uint64_t firstDesigns = 0, secondDesigns = 0;
        std::uint32_t settings[6]{}; // bit patterns: first's frequency, resonance, gain, then second's
        Range<unsigned long> channels{};
        double coefficients[20]{};
    };

    // What processSeries keeps from a call, so that the next one skips what a filter settled at constant
    // settings would do again (follow them, find its sub-blocks, pack its coefficients) while neither those
    // settings nor the filter moved. It holds the histories between calls. One memo serves one pair of
    // filters.
    class SeriesPair : public HeldPair
    {
    private:
        friend class BiquadFilter;
        Range<unsigned long> channels{};
        // Per filter: settled at the end of the last call, its design count and its settings' bit patterns
        // (frequency, resonance, gain) then.
        bool settled[2]{};
        std::uint64_t designs[2]{};
        std::uint32_t settings[6]{};
        // The pass's coefficients: entry j of filter s on lane i at (5 s + j) * 2 + i.
        double coefficients[20]{};
    };

    // What processSettled keeps from a call over two channels on two buffers, so that the next call at the same
    // constant settings, with the filter not designed anew since, runs the pass without the settled check, the
    // design comparisons and the packing of the coefficients: an LFO's smoothing runs this every block. It holds
    // the one section's histories between such calls, as a pair's memo holds them (the filter as both of the
    // pair). Audio thread only.
    class SettledStereo : public HeldPair
    {
    public:
        // Every call through this memo that returns true also maps what the pair played as
        // Vec::clipScaleOffset(x, low, high, scale, offset) does, in the filter's own pass.
        void clipScaleOffsetOutput(float low, float high, float scale, float offset)
        {
            maps = true;
            mapLow = low;
            mapHigh = high;
            mapScale = scale;
            mapOffset = offset;
        }
        // Calls through it leave what the pair played as it is (the default).
        void keepOutput() { maps = false; }

    private:
        friend class BiquadFilter;
        bool maps = false;
        float mapLow = 0.0f, mapHigh = 0.0f, mapScale = 1.0f, mapOffset = 0.0f;
        std::uint64_t designs = 0;
        std::uint32_t settings[3]{}; // bit patterns: frequency, resonance, gain
        Range<unsigned long> channels{};
        double coefficients[10]{}; // entry j on lane i at j * 2 + i
    };

    explicit BiquadFilter(BiquadFilterType type, int stageCount = 1, unsigned long updateInterval = 64);
    ~BiquadFilter() override;

    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    // Message thread, while the tree does not process. Sizes the channel data and the histories.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Audio thread: zero histories; settings and coefficients stay.
    void clearBlock() override;
    void clearBlock(unsigned long channel) override;
    // Audio thread.
    void processBlock(BiquadFilterData& data, unsigned long n, Range<unsigned long> channels) override;
    // Audio thread: `first` over the bus, then `second` over what it left, as their two processBlock
    // calls would run them to the bit, but in one pass (two channels at a time, one in each lane of a
    // vector) without the conversion passes. Only when both are single-stage, enabled and settled at the
    // constant settings given (no recomputation due) and run on the same buffers; otherwise returns
    // false, having done nothing.
    static bool processSettledPair(BiquadFilter& first, BiquadFilterData& firstData, BiquadFilter& second,
                                   BiquadFilterData& secondData, unsigned long n,
                                   Range<unsigned long> channels);
    // The same, remembering in `memo` what a call over two channels on two buffers found.
    static bool processSettledPair(BiquadFilter& first, BiquadFilterData& firstData, BiquadFilter& second,
                                   BiquadFilterData& secondData, unsigned long n,
                                   Range<unsigned long> channels, SettledPair& memo);
    // Audio thread, for a memo whose settings never change (SettledPair::settingsNeverChange): that call over
    // channels x0 and x1 (both filters' bus) where the memo holds, without the data records; false, with
    // nothing done, where it does not (that call then does the work).
    static bool processRememberedPair(BiquadFilter& first, BiquadFilter& second, float* x0, float* x1,
                                      unsigned long n, Range<unsigned long> channels, SettledPair& memo);

    // Audio thread: `first`'s processBlock over the bus, then `second`'s over what it left, to the bit, but
    // both in one pass (two channels on two buffers, one in each lane of a vector) over each stretch in which
    // neither recomputes its coefficients, whatever settings each follows. Only when both are single-stage
    // and enabled (read once, for the whole call) and run on the same buffers; otherwise returns false,
    // having done nothing.
    static bool processSeries(BiquadFilter& first, BiquadFilterData& firstData, BiquadFilter& second,
                              BiquadFilterData& secondData, unsigned long n, Range<unsigned long> channels,
                              SeriesPair& memo);

    // Audio thread: processBlock on two channels on two buffers, to the bit, when the filter is single-stage,
    // enabled and settled at the constant settings given and the block fits its histories' sub-block; otherwise
    // returns false, having done nothing. `memo` remembers the pass for the next call.
    bool processSettled(BiquadFilterData& data, unsigned long n, Range<unsigned long> channels, SettledStereo& memo);

    // Audio thread: whether a run of zeros through the filter at these settings would leave it as it is
    // and play zeros (every history zero, no recomputation due). A disabled filter leaves a bus alone.
    bool isQuietAt(const BiquadFilterData& data, Range<unsigned long> channels) const;

    // Message thread.
    bool magnitudesForFrequencies(const float* frequencies, float* magnitudes, unsigned long count,
                                  unsigned long channel, bool force) override;
    BiquadFilterType getType(unsigned long band) const override;
    unsigned long getChannelCount() const override { return displayChannels.size(); }

    // Audio thread (or while stopped): a new type clears the histories.
    void setType(BiquadFilterType newType);
    // Any thread; takes effect at the next sub-block. A disabled filter leaves its audio untouched and
    // freezes its settings and histories.
    void setEnabled(bool on) { enabled.store(on, std::memory_order_relaxed); }
    bool isEnabled() const { return enabled.load(std::memory_order_relaxed); }

    // Message thread: whether `channel`'s settings changed since the last report (and records them as
    // reported). Throws std::out_of_range for a channel beyond the initialised count.
    bool testChannelChanged(unsigned long channel);

    // Audio thread or tests.
    const ChannelData& getChannelData(unsigned long channel) const { return *channelData.at(channel); }
    int getStageCount() const { return stageCount; }
    unsigned long getUpdateInterval() const { return updateInterval; }

private:
    // The audio thread publishes each recomputation here; displays design their own copy from it, so
    // they never read the audio thread's coefficients. A torn read draws one wrong curve at worst, and
    // the next query sees the settings differ and redraws.
    struct DisplayChannel
    {
        std::atomic<float> frequency{0.0f};
        std::atomic<float> resonance{0.0f};
        std::atomic<float> gain{0.0f};
        std::atomic<int> type{AllPass};
        std::atomic<double> sampleRate{44100.0};
        BiquadCoefficients coefficients; // message thread only

        void publish(const BiquadData& s);
        BiquadData snapshot() const;
    };

    void recreateStates();
    // Samples between recomputations in processBlock for these settings: the update interval while they
    // move (or a channel still glides to a constant frequency), else the histories' whole length.
    unsigned long subBlockLength(const BiquadFilterData& data, Range<unsigned long> channels) const;
    // Channel c follows the settings read at sample o (the step limit, the design and its report), unless it
    // holds them already. `alike`, where given, is another channel that followed its own this sub-block: its
    // design serves c when made from the same settings.
    void follow(const BiquadFilterData& data, unsigned long c, unsigned long o, BiquadFilterType filterType,
                const ChannelData* alike = nullptr);
    // Whether processBlock would run these settings with the coefficients it holds, in one sub-block
    // (enabled, constant settings, no recomputation due).
    bool isSettledAt(const BiquadFilterData& data, Range<unsigned long> channels) const;
    // Sub-block of m samples at `audio` of every stage on channel c (or c and c1, each in a lane of one
    // pass), with each channel's coefficients.
    void runStages(float* audio, unsigned long c, const double (&coefficients)[5], unsigned long m);
    void runStages(float* audio, float* audio1, unsigned long c, unsigned long c1, const double (&coefficients)[5],
                   const double (&coefficients1)[5], unsigned long m);
    // The settled pair on one channel, or on two in the lanes of one pass.
    static void runSettledPairMono(BiquadFilter& first, BiquadFilter& second, float* x, unsigned long c,
                                   unsigned long n);
    static void runSettledPairStereo(BiquadFilter& first, BiquadFilter& second, float* x0, float* x1,
                                     unsigned long c0, unsigned long c1, unsigned long n,
                                     SettledPair* memo = nullptr);
    // The remembered pass over two buffers, histories read and left where the memo found them.
    static void runRemembered(SettledPair& pair, float* x0, float* x1, unsigned long n);
    // Whether a memo's call would run as it did when remembered.
    static bool memoHolds(const SettledPair& memo, const BiquadFilter& first,
                          const BiquadFilterData& firstData, const BiquadFilter& second,
                          const BiquadFilterData& secondData, unsigned long n, Range<unsigned long> channels);

    std::vector<std::unique_ptr<AccelerateBiquadState<double>>>
        states; // stage s, channel c at s * numChannels + c
    std::atomic<BiquadFilterType> type{LowPass};
    int stageCount = 1;
    int allocatedStageCount = 1;
    unsigned long stateLength = kPoolBufferSize; // samples a state's history holds beyond the two past ones
    std::vector<std::unique_ptr<ChannelData>> channelData;
    std::vector<std::unique_ptr<DisplayChannel>> displayChannels;
    unsigned long updateInterval = 64;
    std::atomic<bool> enabled{true};
    // Counts what can change the coefficients, the settings they hold or the histories' places: every
    // design, a new type, an init. A memo of a settled pair holds while it stands still.
    std::uint64_t designs = 0;
    // The memo holding this filter's histories, if one does (see HeldPair).
    mutable HeldPair* heldBy = nullptr;
    // Before anything reads or writes the states: a memo holding the histories hands them back.
    void takeBackHistories() const
    {
        if (heldBy != nullptr) heldBy->release();
    }
};
} // namespace Korvel::DSP
