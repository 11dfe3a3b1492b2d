#pragma once

#include "dsp/blocks/DelayData.h"
#include "dsp/blocks/DelayLine.h"
#include "dsp/blocks/DryWet.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Korvel::DSP
{
// The feedback delay: free or tempo-synchronised time, feedback through an external block chain,
// freeze, kill and ping-pong. Works in chunks of at most 64 samples; every read lies at least 128
// samples back, so what the feedback path returns for a chunk is in the loop before any later chunk
// reads it. The chunks run over all channels before the next chunk, so the feedback path takes one
// call per chunk for every channel. Owns one DelayLine per channel (only line 0 without ping-pong; with
// it, a ring).
class Delay : public ProcessBlockTemplate<DelayData>
{
public:
    // A channel's time and gains over a block where each holds one value.
    struct Settled
    {
        float timeMs = 0.0f;
        float killGain = 1.0f;
        float loopGain = 0.0f;
        float writeGain = 1.0f;
        bool killed = false;
    };
    struct ChannelData
    {
        bool killed = false; // a kill is latched: the loop was emptied once for this episode
        Settled settled;
        // What a pass hands the channel's head, filled once per block; each chunk sets only the output, the
        // store, a smoothing buffer's position and (on the general pass) the time.
        DelayReadData head;
        // The general pass's: the channel's time holds one value over the block.
        bool oneTime = false;
        // The one-line pass's, found once per block: the channel's head, its input, and whether the head
        // reads held still again at the block's values.
        DelayRead* reader = nullptr;
        const float* input = nullptr;
        bool held = false;
    };

    explicit Delay(float maxDelay = 5000.0f);

    WorkBufCount requiredWorkBufCount() const override { return {0, 8}; }
    // Message thread. Same channel count: the lines stay and their stores are zeroed. Another count:
    // the old lines leave the tree (and the pool) and new ones are built.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    void clearBlock() override {}
    void clearBlock(unsigned long) override {}
    // Audio thread.
    void processBlock(DelayData& data, unsigned long n, Range<unsigned long> channels) override;

    // Audio thread: whether every store the delay uses at its current setting took zeros in its last
    // writes as far back as the nearest read of any head reaches: without it no head reads only zeros.
    bool wroteZerosLately() const;
    // Audio thread, when the input is zeros and the chain is quiet (the caller's to judge): where every head reads
    // zeros at any delay it can reach before its time changes (its store holds only zeros, or its last writes that far
    // back were zeros), does to the delay what processBlock would (the heads' smoothing and positions, the stores'
    // zeros and positions, kills), to the bit, without reading a sample; the wet output would be zeros. False, with
    // nothing done, where a head can reach more or a value does not hold one value over the block (processBlock then
    // does the work).
    bool skipSilentBlock(DelayData& data, unsigned long n, Range<unsigned long> channels);
    // Audio thread, right after skipSilentBlock skipped blocks with every head at rest on its delay and with
    // nothing the delay was handed changed since (the caller's to know: the same values and channels):
    // when the delay's own settings and the tempo are as then, moves the heads and stores on as
    // skipSilentBlock would, to the bit, and returns true; else false, with nothing done.
    bool skipAgainAtRest(unsigned long n, Range<unsigned long> channels);
    // Audio thread: the last block was skipped with every head at rest on its delay.
    bool isResting() const { return rest.holds; }

    // Any thread; the heads take it at the delay's next block.
    void setInterpolationMode(std::int32_t mode) { interpolationMode.store(mode, std::memory_order_relaxed); }

    // Message thread (or any but the audio thread): backs the stores the delay writes with memory, the
    // ping-pong lines' only while ping-pong is on. The rest keep costing nothing.
    void commitStores();

    const std::vector<std::shared_ptr<DelayLine>>& getLines() const { return lines; }
    const std::shared_ptr<DryWet>& getDryWet() const { return dryWet; }

    // Settings written from the parameter thread at any time; read once per block.
    std::atomic<bool> sync{false};
    std::atomic<bool> pingPong{false};
    std::atomic<std::int32_t> pingPongMode{0}; // 0: every hop applies the feedback, other: the first only
    std::atomic<std::int32_t> interpolationMode{DelayRead::kCubic};
    unsigned long chunkSize = 64;

private:
    // Whether each channel's time, feedback, freeze and kill (and with ping-pong its stereo weight) hold
    // one value over the block.
    bool isSettled(const DelayData& data, Range<unsigned long> channels, bool useSync, bool ping) const;
    // At settled values, with ping-pong: per chunk and line, each head reads and each channel's loop is
    // formed and written in a vector pass each, with the gains as scalars, rounded as the general path
    // rounds.
    void processSettled(DelayData& data, unsigned long n, Range<unsigned long> channels, float** wet,
                        float** loops, float** reads, bool useSync, float bpm);
    // The same without ping-pong (one line, each head reading into its wet output and its loop written back
    // into the store it reads), with what every chunk hands on found once per block.
    void processSettledLine(DelayData& data, unsigned long n, Range<unsigned long> channels, float** wet,
                            float** loops, bool useSync, float bpm);
    // Channel c's settled time and gains, as the general path's buffers would hold them.
    static Settled settledValues(const DelayData& data, bool useSync, float bpm);
    void settle(const DelayData& data, unsigned long c, bool useSync, float bpm);
    // The same for every channel of the range: the values hold one value each, the same for all of them.
    void settleAll(const DelayData& data, Range<unsigned long> channels, bool useSync, float bpm);
    // Whether the heads may read straight into data's output over the range (outputApart, no mix, every
    // channel has one); outputChannels then holds them.
    bool readsIntoOutput(const DelayData& data, Range<unsigned long> channels);
    // What channel c's head of `line` is handed at the settled values, from sample p of the block (no bus).
    DelayReadData settledHead(const DelayData& data, DelayLine& line, unsigned long c, unsigned long p) const;
    // Two channels' heads of `line` read side by side, each handed its channel's head record (see
    // DelayRead::processPair); false, with nothing read, for any other number of channels.
    bool readPair(DelayLine& line, Range<unsigned long> channels, unsigned long chunk);
    void noteKill(DelayData& data, unsigned long c, bool killed, DelayLine& line, DelayLine& predecessor);
    // The block's end on either path: the mix or the wet output.
    void finishBlock(DelayData& data, unsigned long n, const Range<unsigned long>& channels, float** wet);

    // What the last skipped block found, while skipAgainAtRest may repeat it: every head rested on its delay,
    // at these settings.
    struct Rest
    {
        bool holds = false;
        bool sync = false;
        bool pingPong = false;
        std::int32_t mode = 0;
        float bpm = 0.0f;
    } rest;
    // The heads that rested in that block, each with the store it reads and the one its chunk is written to:
    // what skipAgainAtRest moves on. Sized at init (lines x channels), so filling it never allocates.
    struct RestingHead
    {
        DelayRead* head;
        const DelayWrite* source;
        DelayWrite* written;
    };
    std::vector<RestingHead> restingHeads;
    std::vector<ChannelData> channelStates;
    // The output's channels for the settled pass to read into, sized at init.
    std::vector<float*> outputChannels;
    // Audio thread: the interpolation mode last handed to every head (-1: none yet).
    std::int32_t headsMode = -1;
    // Audio thread: the bit patterns of what the settled values were last worked out from (see
    // settleAll), and whether they were.
    std::array<std::uint32_t, 10> settledFrom{};
    bool settledFromKnown = false;
    // Audio thread: what isSettled answered in the last call, and the switches, tempo and channels it ran at. A
    // call whose owner gives its word that the values are the last call's (DelayData::valuesAsLastCall) at
    // the same ones gets the same answer, and, settled, the values settleAll worked out then.
    struct LastCall
    {
        bool known = false;
        bool settled = false;
        bool sync = false;
        bool ping = false;
        std::uint32_t bpmBits = 0;
        Range<unsigned long> channels;
    } lastCall;
    // Audio thread, for the call under way: its settled values are settleAll's of the last call.
    bool settledAsLastCall = false;
    // Audio thread: the last call was the settled one-line pass and every head read held still in every chunk
    // of it, the first chunk heldChunk long; and, for the call under way, so with its settled values the last
    // call's.
    bool headsHeldThrough = false;
    unsigned long heldChunk = 0;
    bool headsHeldAsLastCall = false;
    std::vector<std::shared_ptr<DelayLine>> lines;
    std::shared_ptr<DryWet> dryWet;
    float maxDelayMs;
};
} // namespace Korvel::DSP
