#pragma once

#include "dsp/blocks/BufferRamper.h"
#include "dsp/blocks/DelayReadData.h"
#include "dsp/blocks/DelayWrite.h"
#include "dsp/framework/Buffer.h"
#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/vector/Vec.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Korvel::DSP
{
// A read head over a DelayWrite store: turns a delay in milliseconds into a smoothed delay in samples
// and reads the store with four-point cubic interpolation (mode 2), two whole-sample heads
// cross-faded with a sine-squared law whenever the delay changes (mode 3), or linear interpolation
// (any other mode). Every read lies 64 samples further back than the delay (65 in mode 2) and at
// least 64 samples of delay, so a reader of up to 64 samples never reads what it is about to write.
class DelayRead : public ProcessBlockTemplate<DelayReadData>
{
public:
    static constexpr std::int32_t kCubic = 2;
    static constexpr std::int32_t kCrossfade = 3;
    static constexpr std::int32_t kLinear = 0;

    DelayRead();

    WorkBufCount requiredWorkBufCount() const override { return {11, 0}; }
    // Message thread: the head starts again at the start of a freshly sized store.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    void clearBlock() override {}
    void clearBlock(unsigned long) override {}
    // Audio thread: reads n samples (at most the store's capacity and the tree's maximum block size) for the range's
    // first channel.
    void processBlock(DelayReadData& data, unsigned long n, Range<unsigned long> channels) override;

    Buffer<float> offsetTable; // entry i: 64 - i
    std::uint64_t readPosition = 4;
    std::uint64_t headDelays[2] = {0, 0};
    std::uint64_t crossfadeLength = 64;
    std::uint64_t crossfadePosition = 0;
    bool newestHead = true; // head 1
    std::shared_ptr<BufferRamper> ramper;
    float minDelaySamples = 64.0f;
    // Any thread; taken at the next call.
    std::atomic<std::int32_t> interpolationMode{kCubic};
    // Audio thread: the last block read a delay that held still (a constant the smoothing had arrived
    // at) with the cubic or linear head, so a block at the same delay leaves the head as it finds it
    // but for its position.
    bool heldStill() const { return stillLastBlock; }
    // Audio thread: processBlock(data, n, {0, 0}) where the last read held still at data's delay and nothing it
    // depends on changed since (see StillRead), to the bit and without passing the smoothing again; false,
    // with nothing done, otherwise (processBlock then does the work).
    bool readAgainHeldStill(const DelayReadData& data, unsigned long n)
    {
        return still.holds && n > 0 && readStillAgain(data, 0, data.bus.channelData(0), n);
    }
    // Audio thread: readAgainHeldStill's look at data (its delay, smoothing, store, length), without reading:
    // while it holds, readHeldAgain reads as readAgainHeldStill(data, n) would. Its answer stands for chunks that
    // hand the head the same values and store, with nothing but reads and writes in between.
    bool readsHeldStillAt(const DelayReadData& data, unsigned long n) const
    {
        return still.holds && n > 0 && stillKeyHolds(data, 0, n);
    }
    // Audio thread, after readsHeldStillAt(data, n) for data's values and store: readAgainHeldStill(data, n) into
    // out; false, with nothing done, where it would be false.
    bool readHeldAgain(float* out, unsigned long n);
    // Audio thread: a.readHeldAgain(outA, n) and b.readHeldAgain(outB, n) in one pass over both, to the bit,
    // where each reads its store in one run (most chunks); false, with nothing done, otherwise (each then
    // reads alone). Neither output may overlap either store.
    static bool readHeldAgainPair(DelayRead& a, float* outA, DelayRead& b, float* outB, unsigned long n);
    // Audio thread, on a store that holds only zeros (and so reads zeros at any delay): moves on as
    // processBlock would (smoothing, position, crossfade), without reading or writing a sample.
    void skipZeros(DelayReadData& data, unsigned long n, Range<unsigned long> channels);
    // Audio thread: skipZeros(dataA, n, {0, 0}) on head a and skipZeros(dataB, n, {0, 0}) on head b, each as
    // alone, to the bit; where both glide to one delay each, their smoothers run side by side.
    static void skipZerosPair(DelayRead& a, DelayReadData& dataA, DelayRead& b, DelayReadData& dataB,
                              unsigned long n);
    // Audio thread: skipZerosPair over n samples, chunk after chunk, for heads handed the same in every chunk
    // (one delay, one smoothing time each), in one call; false, with nothing done, for heads handed anything
    // else (a delay or smoothing time per sample, cross-fading heads, a store not allocated).
    static bool skipZerosPairInChunks(DelayRead& a, const DelayReadData& dataA, DelayRead& b,
                                      const DelayReadData& dataB, unsigned long n, unsigned long chunk);
    // Audio thread, on a store that holds only zeros: when a block at data's one delay would leave the
    // head as it finds it but for its position (not cross-fading, the smoothing at rest on that delay),
    // does what skipZeros would, for a block of any length, and returns true; else false, with nothing
    // done.
    bool skipZerosAtRest(const DelayReadData& data, unsigned long n, Range<unsigned long> channels);
    // Audio thread: the most samples before the store's write position (as DelayWrite::holdsZerosWithin
    // counts them) that any tap of this head reads for channel c while data's one delay holds: the
    // smoothing glides from where it is to that delay, a crossfade's heads from theirs. The whole store
    // for a delay given per sample or not finite.
    std::int64_t reachAt(const DelayReadData& data, unsigned long c) const;
    // Audio thread, after skipZerosAtRest returned true and with nothing changed since: what it would do
    // again for n samples over `store` (the head's source), the position.
    void moveAtRest(const DelayWrite& store, unsigned long n)
    {
        readPosition = advanced(readPosition, n, store.control.capacity);
    }

    // Audio thread: processBlock for head a's first channel and head b's, each as it would run alone, to the
    // bit; where both read a moving delay with the cubic head, their smoothers run side by side, so that
    // neither waits on the other's samples.
    static void processPair(DelayRead& a, DelayReadData& dataA, DelayRead& b, DelayReadData& dataB, unsigned long n);

    // Audio thread, a linear head whose smoothing time is 0 (the pitch shifter's, whose delays pass the
    // smoothing as they are): whether the next n reads of `store`, at delays of at most `longestMs`, reach
    // only fresh samples of an allocated store, so that they need no stale sample zeroed first.
    bool readsOnlyFresh(const DelayWrite& store, float longestMs, unsigned long n) const;
    // The same head, when readsOnlyFresh: moves on past n reads of `store` as processBlock would (the
    // smoothing, bypassed, is left alone: at a time of 0 it hands its input on whatever it holds) and
    // hands out their geometry and the scale from ms to samples, for the caller's own reads
    // (Vec::windowedReadPair reads as processBlock would have). heldStill() is false after it.
    Vec::CircularRead takeUnsmoothedReads(const DelayWrite& store, unsigned long n, float& samplesPerMs);

private:
    // (position + n) mod capacity: a division only where the sum wraps more than once (its latency sits on
    // every chunk's path otherwise).
    static std::uint64_t advanced(std::uint64_t position, unsigned long n, std::int32_t capacity)
    {
        const auto c = static_cast<std::uint64_t>(capacity);
        std::uint64_t p = position + n;
        if (p >= c) p = position < c && n <= c ? p - c : p % c;
        return p;
    }

    // skipZeros's road for channel 0 when its smoothing glides to one delay (BufferRamper::glidesOnConstant):
    // that delay in samples and the smoothing's time; false for any other road.
    bool glidesOverZeros(const DelayReadData& data, float& delay, BlockParameterBase& time, unsigned long n) const;

    // readHeldAgain's taps where they lie in one run of the store (the oldest after the guard, the newest
    // before the end): the newest of sample 0, or null where the read does not hold or wraps.
    const float* heldRun(unsigned long n) const
    {
        // What the key does not cover: the mode (set from any thread) and the store's state (a clear leaves
        // stale samples).
        const DelayWrite* store = still.store;
        if (!still.holds || n != still.n || interpolationMode.load(std::memory_order_relaxed) != kCubic ||
            !store->allocated || store->hasStaleSamples())
            return nullptr;
        const std::int64_t base = static_cast<std::int64_t>(readPosition) - still.whole - 64;
        if (base < DelayWrite::kGuard || base + static_cast<std::int64_t>(n) >= store->storageLength)
            return nullptr;
        return store->control.storage.data + base;
    }

    bool stillLastBlock = false;
    // What the last read found when it held still at one delay with the cubic head: the key it read at and
    // the taps' geometry. A read with the same key, from a store without stale samples, leaves the head as it
    // found it but for the position again, and reads at the same whole delay and fraction.
    struct StillRead
    {
        bool holds = false;
        std::uint32_t delayBits = 0;
        std::uint32_t timeBits = 0;
        std::uint32_t minDelayBits = 0;
        bool timeSet = false;
        const DelayWrite* store = nullptr;
        unsigned long n = 0;
        unsigned long c = 0;
        std::int64_t whole = 0;
        float f = 0.0f;
    } still;
    // run()'s constant path at rest, once `still` holds for data: reads and moves on as it would, to the bit,
    // and returns true; else false, with nothing done.
    bool readStillAgain(const DelayReadData& data, unsigned long c, float* out, unsigned long n);
    // readStillAgain's look at what it is handed: the key the held read was noted at.
    bool stillKeyHolds(const DelayReadData& data, unsigned long c, unsigned long n) const;
    // Notes `still` after run()'s constant path left the head held still.
    void noteStill(const DelayReadData& data, unsigned long c, float delay, float limit, unsigned long n);
    // The ramper's time in a mode: none cross-fading, else the smoothing time (50 ms unset).
    static void smoothingTimeFor(const DelayReadData& data, std::int32_t mode, BlockParameterBase& time);
    // processBlock for channel c, into out; without an output, over a store of zeros (see skipZeros).
    void run(DelayReadData& data, unsigned long c, float* out, unsigned long n);
    // index[i] = readPosition - (delay[i] + 64 - i), wrapped into the store.
    void indexStep(const float* delay, float* index, std::int32_t capacity, unsigned long n) const;
    // Channel c's delays over the block in samples, as run() hands them to the smoothing.
    void delaysInSamples(const DelayReadData& data, unsigned long c, float* delays, unsigned long n) const;
    // run()'s cubic read of smoothed, moving delays: stale taps zeroed first, then readCubic.
    void readMovingCubic(DelayWrite& store, const float* delays, float limit, float* out, unsigned long n);
    // Four-point cubic reads of n delays (in samples, clipped here to [minDelaySamples, limit]).
    void readCubic(const DelayWrite& store, const float* delay, float limit, float* out, unsigned long n);
    // Cubic reads of n samples at one delay (in samples), stale taps zeroed first.
    void readCubicAt(DelayWrite& store, float delay, float limit, float* out, unsigned long n);
    // Cubic reads of n samples at one delay (in samples, clipped as readCubic clips it) on consecutive
    // taps; false, with nothing read, where the taps do not lie in the store without wrapping.
    bool readCubicStill(const DelayWrite& store, float delay, float limit, float* out, unsigned long n) const;
    // Whether reads at delays up to `longest` (in samples) can reach stale samples of the store,
    // olderTaps being how many taps a read takes beyond its delay.
    bool reachesStale(const DelayWrite& store, float longest, float limit, unsigned long n,
                      std::int64_t olderTaps) const;
    // The newest tap's index of each cubic read, as readCubic computes it.
    void cubicIndices(const float* delay, float limit, std::int32_t capacity, float* index, unsigned long n) const;
    // The store's read geometry for this block (positions as the offset table and indexStep lay them out).
    Vec::CircularRead circularRead(float limit, std::int32_t capacity) const;
    // Without an output only the crossfade's course moves.
    void readCrossfade(DelayReadData& data, DelayWrite& store, const float* delay, float* out,
                       float limit, unsigned long c, unsigned long n);
    // One stretch of a crossfade: both heads read and weighed into out.
    void readCrossfadeChunk(DelayWrite& store, float* out, unsigned long chunk);
};
} // namespace Korvel::DSP
