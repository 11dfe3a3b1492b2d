#pragma once

#include "dsp/blocks/DelayData.h"
#include "dsp/blocks/DelayLine.h"
#include "dsp/blocks/DryWet.h"
#include "dsp/framework/ProcessBlockTemplate.h"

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

    // Audio thread: whether a block of zeros, at settings that have not moved since the last block
    // (settled parameter values, the same tempo, ping-pong and reading mode), would leave the delay as
    // it finds it but for its positions, and play zeros: every store it reads and writes holds only
    // zeros and every head it reads with held still. Whether the feedback chain stays quiet is the
    // caller's to judge.
    bool isSilentAndStill();
    // Audio thread, when isSilentAndStill() and the chain is quiet: what a block of n zeros does to the
    // delay's state (the positions move on); the wet output is zeros.
    void skipSilentBlock(unsigned long n);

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
    // What the last block ran with.
    struct LastBlock
    {
        bool ran = false;
        bool sync = false;
        bool pingPong = false;
        std::int32_t mode = DelayRead::kCubic;
        float bpm = 0.0f;
    };
    template <typename Visit> void forEachUsedHead(bool ping, Visit&& visit);
    // Whether each channel's time, feedback, freeze and kill (and with ping-pong its stereo weight) hold
    // one value over the block.
    bool isSettled(const DelayData& data, Range<unsigned long> channels, bool useSync, bool ping) const;
    // At settled values: per chunk and line, each head reads (into its wet output without ping-pong) and
    // each channel's loop is formed and written in a vector pass each, with the gains as scalars, rounded
    // as the general path rounds.
    template <bool ping>
    void processSettled(DelayData& data, unsigned long n, Range<unsigned long> channels, float** wet,
                        float** loops, float** reads, bool useSync, float bpm);
    void noteKill(DelayData& data, unsigned long c, bool killed, DelayLine& line, DelayLine& predecessor);
    // The block's end on either path: what ran, then the mix or the wet output.
    void finishBlock(DelayData& data, unsigned long n, Range<unsigned long> channels, float** wet,
                     const LastBlock& ran);

    LastBlock last;
    std::vector<ChannelData> channelStates;
    std::vector<std::shared_ptr<DelayLine>> lines;
    std::shared_ptr<DryWet> dryWet;
    float maxDelayMs;
};
} // namespace Korvel::DSP
