#pragma once

#include "dsp/framework/PagedBuffer.h"

#include <atomic>
#include <cstdint>

namespace Korvel::DSP
{
// A circular sample store with four guard samples in front of it: indices 0..3 repeat the last four
// samples of the circular area (indices C..C+3), so a four-point read at the start of the area never
// needs to wrap. Read by DelayRead heads.
//
// A clear is lazy: it only forgets how much was written. Samples older than what was written since are
// stale; a head zeroes the stale samples its taps reach before it reads them (zeroStale), and the write
// head overwrites the rest as it moves past the clear's mark. So a clear of seconds of store costs
// nothing on the audio thread, and the pages of a store nobody writes stay untouched.
class DelayWrite
{
public:
    static constexpr std::int32_t kGuard = 4;
    static constexpr std::int32_t kSpare = 64; // capacity beyond the longest delay

    struct delwritectl
    {
        std::int32_t capacity = 0;      // C: a multiple of 4 plus 64
        PagedBuffer<float> storage;     // C + 4 samples: guards, then the circular area
        std::int32_t writePosition = 4; // next index written, between 4 and C + 4
    };

    // Message thread (the owner's init): (re)allocates a zeroed store for delays up to maxDelayMs. The
    // zeros cost no memory until written. Stores of one `owner` (may be null), which backs them together,
    // may share huge pages (see PagedBuffer).
    void resize(float rate, float maxDelay, const void* owner = nullptr);
    // Message thread, or any thread but the audio thread: backs the whole store with memory now, so the
    // audio thread's writes never wait for the system to provide a page.
    // Once per allocation.
    void commit();
    // Audio thread: appends k samples at the write position, wrapping and refreshing the guards.
    void write(const float* x, unsigned long k);
    // Audio thread: write() of a * s + b * t (as Vec::scaleAddScaled rounds it), worked out straight into
    // the store instead of into a buffer first. a and b may not overlap the store.
    void writeScaledSum(const float* a, float s, const float* b, float t, unsigned long k);
    // Audio thread: write() of x * s + o (as Vec::scaleOffset rounds it), worked out straight into the store.
    // x may not overlap the store.
    void writeScaledOffset(const float* x, float s, float o, unsigned long k);
    // Audio thread: x.writeScaledSum(a0, s0, b0, t0, k) and y.writeScaledSum(a1, s1, b1, t1, k), to the bit;
    // where neither wraps (most chunks), in one pass over both stores. No input may overlap either store.
    static void writeScaledSumPair(DelayWrite& x, const float* a0, float s0, const float* b0, float t0,
                                   DelayWrite& y, const float* a1, float s1, const float* b1, float t1,
                                   unsigned long k);
    // Audio thread: every sample becomes stale (reads as zero); positions stay. No pass over the store.
    void clear();
    // Audio thread: whether every sample of the store is zero (the last capacity of writes were).
    bool holdsOnlyZeros() const { return allocated && zeroRun >= control.capacity; }
    // Audio thread: whether every sample a reader can reach up to `age` samples before the write position
    // (readPosition - age, as DelayRead counts it) is zero: the store holds only zeros, or the last writes
    // that far back were zeros.
    bool holdsZerosWithin(std::int64_t age) const
    {
        return allocated && (zeroRun >= control.capacity || zeroRun >= age);
    }
    // Audio thread, when the last writes were zeros: moves on as a write of k zeros would. A store holding
    // only zeros is left as it is; another gets the zeros written (older samples, which a longer delay can
    // reach later, are overwritten as the write would overwrite them).
    void skipZeros(unsigned long k)
    {
        // A store of zeros takes one piece (the usual skip of a block, every block of a silence at rest):
        // only the position moves, without a call.
        const std::int32_t c = control.capacity;
        if (allocated && c > 0 && zeroRun >= c && k <= static_cast<unsigned long>(c))
        {
            const std::int32_t p = control.writePosition + static_cast<std::int32_t>(k);
            control.writePosition = p <= c + kGuard ? p : p - c;
            return;
        }
        skipZerosInPieces(k);
    }

    // Audio thread: whether samples written before the last clear can still be reached.
    bool hasStaleSamples() const { return fresh < control.capacity; }
    // Audio thread: zeroes the stale samples among storage indices first .. last (clipped to the
    // storage, guard copies included), so a read of them sees what an eager clear would have left.
    void zeroStale(std::int64_t first, std::int64_t last);
    // Audio thread: whether any sample lying ageLow .. ageHigh samples before a reader's position
    // (readPosition - age, wrapped into the store) is stale. O(1): a read that reaches only fresh samples
    // skips the per-tap work.
    bool reachesStale(std::uint64_t readPosition, std::int64_t ageLow, std::int64_t ageHigh) const;
    // What a read of storage index i sees once the stale samples it reaches are zeroed (tests).
    float visibleSample(std::int64_t i) const;

    float sampleRate = 0.0f;
    float maxDelayMs = 0.0f;
    delwritectl control;
    std::int64_t storageLength = 0; // C + 4
    bool allocated = false;

private:
    // skipZeros past its one piece of a store of zeros.
    void skipZerosInPieces(unsigned long k);

    // write() of k samples, sample i of them being sample `from` + i of what `pass(j, out, count)` works out
    // into `out` for samples j .. j + count: straight into the store, piece by piece as write() copies them.
    template <class Pass>
    void writeWorkedOut(unsigned long from, unsigned long k, const Pass& pass);
    // writeScaledSum's piece of k samples from storage index p, the first `first` of them up to the area's
    // end and the rest from the guard on, is in the store: counts the fresh samples and the zeros at its end.
    void noteScaledSumWritten(std::int32_t p, std::int32_t first, unsigned long k);

    std::int64_t zeroRun = 0; // zeros written since the last sample that was not
    bool isStale(std::int64_t i) const;

    std::int32_t fresh = 0; // samples written since the last clear, at most C
    std::atomic<bool> committed{false};
};
} // namespace Korvel::DSP
