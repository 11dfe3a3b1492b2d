#include "dsp/blocks/DelayWrite.h"

#include "dsp/vector/Vec.h"

#include <algorithm>

namespace Korvel::DSP
{
void DelayWrite::resize(float rate, float maxDelay, const void* owner)
{
    sampleRate = rate;
    maxDelayMs = maxDelay;
    control.capacity = 0;
    control.storage.allocate(0);
    float samples = maxDelay * rate * 0.001f;
    if (!(samples >= 1.0f)) samples = 1.0f;
    samples = std::min(samples, 1.0e9f); // keeps the 32-bit positions meaningful
    auto s = static_cast<std::int32_t>(samples);
    s = (s + 3) / 4 * 4;
    control.capacity = s + kSpare;
    storageLength = control.capacity + kGuard;
    // Fresh pages are zeros: nothing to clear, and nothing stale.
    control.storage.allocate(static_cast<unsigned long>(storageLength), owner);
    control.writePosition = kGuard;
    fresh = control.capacity;
    zeroRun = control.capacity;
    committed.store(false);
    allocated = control.storage.data != nullptr;
}

void DelayWrite::commit()
{
    if (!allocated || committed.exchange(true)) return;
    control.storage.commit();
}

void DelayWrite::write(const float* x, unsigned long k)
{
    const std::int32_t c = control.capacity;
    if (!allocated || c <= 0) return;
    if (fresh < c) fresh = static_cast<std::int32_t>(std::min<unsigned long>(static_cast<unsigned long>(c),
                                                                             static_cast<unsigned long>(fresh) + k));
    float* storage = control.storage.data;
    // From the end: a signal's last sample ends the search at once.
    unsigned long zeros = 0;
    while (zeros < k && x[k - 1 - zeros] == 0.0f)
        ++zeros;
    zeroRun = zeros == k ? std::min<std::int64_t>(zeroRun + static_cast<std::int64_t>(k), c) : zeros;
    // The owners write at most one capacity at a time; longer writes go in pieces that do.
    while (k > 0)
    {
        const auto piece =
            static_cast<std::int32_t>(std::min<unsigned long>(k, static_cast<unsigned long>(c)));
        const std::int32_t p = control.writePosition;
        if (p + piece <= c + kGuard)
        {
            Vec::copy(x, storage + p, static_cast<Vec::Size>(piece));
            control.writePosition = p + piece;
        }
        else
        {
            const std::int32_t first = std::min(piece, c + kGuard - p);
            Vec::copy(x, storage + p, static_cast<Vec::Size>(first));
            Vec::copy(x + first, storage + kGuard, static_cast<Vec::Size>(piece - first));
            Vec::copy(storage + c, storage, kGuard);
            control.writePosition = p + piece - c;
        }
        x += piece;
        k -= static_cast<unsigned long>(piece);
    }
}

// Inline: the pair's two stores take it on every chunk.
inline void DelayWrite::noteScaledSumWritten(std::int32_t p, std::int32_t first, unsigned long k)
{
    const std::int32_t c = control.capacity;
    if (fresh < c)
        fresh = static_cast<std::int32_t>(
            std::min<unsigned long>(static_cast<unsigned long>(c), static_cast<unsigned long>(fresh) + k));
    const float* storage = control.storage.data;
    const auto piece = static_cast<std::int32_t>(k);
    // write()'s count of zeros at the end, read back from where the piece went: its last piece - first
    // samples from the guard on, the first ones up to the area's end.
    const float* tail = storage + control.writePosition;
    const auto after = static_cast<unsigned long>(piece - first);
    unsigned long zeros = 0;
    while (zeros < after && tail[-1 - static_cast<long>(zeros)] == 0.0f)
        ++zeros;
    if (zeros == after)
    {
        const float* end = storage + p + first;
        while (zeros < k && end[-1 - static_cast<long>(zeros - after)] == 0.0f)
            ++zeros;
    }
    zeroRun = zeros == k ? std::min<std::int64_t>(zeroRun + static_cast<std::int64_t>(k), c) : zeros;
}

template <class Pass>
void DelayWrite::writeWorkedOut(unsigned long from, unsigned long k, const Pass& pass)
{
    const std::int32_t c = control.capacity;
    if (!allocated || c <= 0) return;
    // One piece at a time (the owners write one chunk, far less than a capacity), so that the piece's zeros
    // are counted in the store where it went.
    while (k > static_cast<unsigned long>(c))
    {
        writeWorkedOut(from, static_cast<unsigned long>(c), pass);
        from += static_cast<unsigned long>(c);
        k -= static_cast<unsigned long>(c);
    }
    if (k == 0) return;
    float* storage = control.storage.data;
    const auto piece = static_cast<std::int32_t>(k);
    const std::int32_t p = control.writePosition;
    std::int32_t first = piece;
    if (p + piece <= c + kGuard)
    {
        pass(from, storage + p, static_cast<Vec::Size>(piece));
        control.writePosition = p + piece;
    }
    else
    {
        first = c + kGuard - p;
        pass(from, storage + p, static_cast<Vec::Size>(first));
        pass(from + static_cast<unsigned long>(first), storage + kGuard, static_cast<Vec::Size>(piece - first));
        Vec::copy(storage + c, storage, kGuard);
        control.writePosition = p + piece - c;
    }
    noteScaledSumWritten(p, first, k);
}

void DelayWrite::writeScaledSum(const float* a, float s, const float* b, float t, unsigned long k)
{
    writeWorkedOut(0, k, [=](unsigned long at, float* out, Vec::Size count)
                   { Vec::scaleAddScaled(a + at, s, b + at, t, out, count); });
}

void DelayWrite::writeScaledOffset(const float* x, float s, float o, unsigned long k)
{
    writeWorkedOut(0, k, [=](unsigned long at, float* out, Vec::Size count) { Vec::scaleOffset(x + at, s, o, out, count); });
}

void DelayWrite::writeScaledSumPair(DelayWrite& x, const float* a0, float s0, const float* b0, float t0,
                                    DelayWrite& y, const float* a1, float s1, const float* b1, float t1,
                                    unsigned long k)
{
    const std::int32_t cx = x.control.capacity, cy = y.control.capacity;
    const std::int32_t px = x.control.writePosition, py = y.control.writePosition;
    const auto piece = static_cast<std::int64_t>(k);
    // Both in one piece that does not wrap: one pass; anything else (nothing to write, a wrap, one store)
    // each alone.
    if (&x == &y || !x.allocated || !y.allocated || k == 0 || piece > cx || piece > cy ||
        px + piece > cx + kGuard || py + piece > cy + kGuard)
    {
        x.writeScaledSum(a0, s0, b0, t0, k);
        y.writeScaledSum(a1, s1, b1, t1, k);
        return;
    }
    Vec::scaleAddScaledPair(a0, s0, b0, t0, x.control.storage.data + px, a1, s1, b1, t1,
                            y.control.storage.data + py, k);
    x.control.writePosition = px + static_cast<std::int32_t>(k);
    y.control.writePosition = py + static_cast<std::int32_t>(k);
    x.noteScaledSumWritten(px, static_cast<std::int32_t>(k), k);
    y.noteScaledSumWritten(py, static_cast<std::int32_t>(k), k);
}

void DelayWrite::clear()
{
    // Stale samples still sit in memory: the store is known silent again only after a capacity of zeros.
    // A store holding only zeros has nothing to forget (the clear a loaded state asks for at the first
    // block finds the fresh store so).
    if (!allocated || zeroRun >= control.capacity) return;
    fresh = 0;
    zeroRun = 0;
}

void DelayWrite::skipZerosInPieces(unsigned long k)
{
    // The positions write() leaves, piece by piece (a position of C + 4 stays one until the next write).
    const std::int32_t c = control.capacity;
    if (!allocated || c <= 0) return;
    const bool write = zeroRun < c;
    // A store of zeros takes one piece (the usual skip of a block): only the position moves.
    if (!write && k <= static_cast<unsigned long>(c))
    {
        const std::int32_t p = control.writePosition + static_cast<std::int32_t>(k);
        control.writePosition = p <= c + kGuard ? p : p - c;
        return;
    }
    if (write)
    {
        fresh = static_cast<std::int32_t>(
            std::min<unsigned long>(static_cast<unsigned long>(c), static_cast<unsigned long>(fresh) + k));
        zeroRun = std::min<std::int64_t>(zeroRun + static_cast<std::int64_t>(k), c);
    }
    float* storage = control.storage.data;
    while (k > 0)
    {
        const auto piece =
            static_cast<std::int32_t>(std::min<unsigned long>(k, static_cast<unsigned long>(c)));
        const std::int32_t p = control.writePosition;
        if (p + piece <= c + kGuard)
        {
            if (write) Vec::clear(storage + p, static_cast<Vec::Size>(piece));
            control.writePosition = p + piece;
        }
        else
        {
            if (write)
            {
                const std::int32_t first = c + kGuard - p;
                Vec::clear(storage + p, static_cast<Vec::Size>(first));
                Vec::clear(storage + kGuard, static_cast<Vec::Size>(piece - first));
                Vec::copy(storage + c, storage, kGuard);
            }
            control.writePosition = p + piece - c;
        }
        k -= static_cast<unsigned long>(piece);
    }
}

bool DelayWrite::isStale(std::int64_t i) const
{
    const std::int64_t c = control.capacity;
    // A guard sample is the copy of the one C further on.
    const std::int64_t q = i < kGuard ? i + c : i;
    // Distance forward from the write position: the oldest sample (about to be overwritten) is at 0.
    std::int64_t d = (q - control.writePosition) % c;
    if (d < 0) d += c;
    return d < c - fresh;
}

void DelayWrite::zeroStale(std::int64_t first, std::int64_t last)
{
    if (!allocated || fresh >= control.capacity) return;
    const std::int64_t c = control.capacity;
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, storageLength - 1);
    float* storage = control.storage.data;
    const std::int64_t stale = c - fresh;
    // Guard samples stand for the ones C further on, which the loop below then reaches too.
    if (first < kGuard)
    {
        for (std::int64_t i = first; i <= last && i < kGuard; ++i)
            if (isStale(i)) storage[i] = storage[i + c] = 0.0f;
        first = kGuard;
    }
    if (first > last) return;
    // Distance of index `first` forward from the write position, then one more per index.
    std::int64_t d = (first - control.writePosition) % c;
    if (d < 0) d += c;
    for (std::int64_t i = first; i <= last; ++i)
    {
        if (d < stale)
        {
            storage[i] = 0.0f;
            if (i >= c) storage[i - c] = 0.0f;
        }
        if (++d == c) d = 0;
    }
}

bool DelayWrite::reachesStale(std::uint64_t readPosition, std::int64_t ageLow, std::int64_t ageHigh) const
{
    const std::int64_t c = control.capacity;
    const std::int64_t stale = c - fresh;
    if (!allocated || stale <= 0) return false;
    if (ageHigh - ageLow + 1 >= c) return true;
    // Index readPosition - age lies (readPosition - age - writePosition) mod C after the oldest sample;
    // over the ages that is a run of ageHigh - ageLow + 1 distances from the one of ageHigh.
    std::int64_t from = (static_cast<std::int64_t>(readPosition % static_cast<std::uint64_t>(c)) - ageHigh -
                         control.writePosition) % c;
    if (from < 0) from += c;
    return from < stale || from + (ageHigh - ageLow) >= c;
}

float DelayWrite::visibleSample(std::int64_t i) const
{
    return isStale(i) ? 0.0f : control.storage.data[i];
}
} // namespace Korvel::DSP
