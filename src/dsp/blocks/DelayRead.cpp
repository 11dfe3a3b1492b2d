#include "dsp/blocks/DelayRead.h"

#include "dsp/blocks/DelayWrite.h"
#include "dsp/framework/BufferPool.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace Korvel::DSP
{
namespace
{
constexpr float kDelaySpare = 64.0f;

// A float time or delay made a whole number of samples no smaller than `low`, without the undefined
// conversion of NaN, negative or endless values.
std::uint64_t wholeSamples(float v, float low, float high)
{
    const float clamped = std::min(v > low ? v : low, high); // NaN becomes low
    return static_cast<std::uint64_t>(clamped);
}

// The cubic reads of a delay held at `whole` + `f` samples behind `position`, in the run before the store's
// guard wraps and the run after it; false, reading nothing, when a run's taps would leave the store.
[[gnu::always_inline]] inline bool cubicRunsHeldStill(const DelayWrite& store, std::uint64_t position,
                                                      std::int64_t whole, float f, float* out, unsigned long n)
{
    const auto length = static_cast<std::int64_t>(store.storageLength);
    const std::int32_t capacity = store.control.capacity;
    // Index of sample i: position - (whole + 64 - i), plus the capacity while below the guard.
    const std::int64_t base = static_cast<std::int64_t>(position) - whole - 64;
    const auto wrapped = static_cast<unsigned long>(
        std::clamp<std::int64_t>(DelayWrite::kGuard - base, 0, static_cast<std::int64_t>(n)));
    const std::int64_t starts[2] = {base + capacity, base + static_cast<std::int64_t>(wrapped)};
    const unsigned long counts[2] = {wrapped, n - wrapped};
    for (int r = 0; r < 2; ++r)
        if (counts[r] > 0 && (starts[r] - 3 < 1 || starts[r] + static_cast<std::int64_t>(counts[r]) - 1 >= length - 1))
            return false;
    const float* table = store.control.storage.data;
    if (counts[0] > 0) Vec::cubicRun(table + starts[0], f, out, counts[0]);
    if (counts[1] > 0) Vec::cubicRun(table + starts[1], f, out + wrapped, counts[1]);
    return true;
}

// After a clear of the store: zeroes the stale samples that taps from `older` below to `newer` above each
// index reach, before they are read. Any stale sample may be zeroed, so a short span goes in one pass.
void zeroStaleTaps(DelayWrite& store, const float* index, unsigned long n, std::int64_t older, std::int64_t newer)
{
    if (n == 0) return;
    auto whole = [](float p) { return p > 0.0f ? static_cast<std::int64_t>(p) : std::int64_t{0}; };
    std::int64_t low = whole(index[0]), high = low;
    for (unsigned long i = 1; i < n; ++i)
    {
        const std::int64_t q = whole(index[i]);
        low = std::min(low, q);
        high = std::max(high, q);
    }
    if (high - low <= static_cast<std::int64_t>(2 * n + 8))
    {
        store.zeroStale(low - older, high + newer);
        return;
    }
    for (unsigned long i = 0; i < n; ++i)
        store.zeroStale(whole(index[i]) - older, whole(index[i]) + newer);
}
} // namespace

DelayRead::DelayRead()
    : offsetTable(kPoolBufferSize), ramper(std::make_shared<BufferRamper>(BufferRamper::kExponential))
{
    Vec::ramp(offsetTable.data, kDelaySpare, -1.0f, offsetTable.size);
    addProcessBlock(ramper);
}

void DelayRead::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    // One entry per sample of the tree's longest sub-block.
    if (const unsigned long size = getMaximumBlockSize(); offsetTable.size != size)
    {
        offsetTable.allocate(size);
        Vec::ramp(offsetTable.data, kDelaySpare, -1.0f, offsetTable.size);
    }
    readPosition = static_cast<std::uint64_t>(DelayWrite::kGuard);
    still.holds = false;
}

void DelayRead::indexStep(const float* delay, float* index, std::int32_t capacity, unsigned long n) const
{
    Vec::add(delay, offsetTable.data, index, n);
    Vec::scaleOffset(index, -1.0f, static_cast<float>(readPosition), index, n);
    const auto c = static_cast<float>(capacity);
    for (unsigned long i = 0; i < n; ++i)
        if (index[i] < static_cast<float>(DelayWrite::kGuard)) index[i] += c;
}

void DelayRead::processBlock(DelayReadData& data, unsigned long n, Range<unsigned long> channels)
{
    if (n == 0 || channels.isEmpty()) return;
    const unsigned long c = channels.reversed ? channels.last : channels.first;
    if (float* out = data.bus.channelData(c)) run(data, c, out, n);
}

void DelayRead::skipZeros(DelayReadData& data, unsigned long n, Range<unsigned long> channels)
{
    if (n == 0 || channels.isEmpty()) return;
    run(data, channels.reversed ? channels.last : channels.first, nullptr, n);
}

bool DelayRead::glidesOverZeros(const DelayReadData& data, float& delay, BlockParameterBase& time,
                                unsigned long n) const
{
    // run()'s first steps without an output: an allocated store, a head that does not cross-fade, one delay.
    const DelayWrite* store = data.source;
    if (n == 0 || store == nullptr || !store->allocated || data.delayTime.channelData(0) != nullptr) return false;
    const std::int32_t mode = interpolationMode.load(std::memory_order_relaxed);
    if (mode == kCrossfade) return false;
    smoothingTimeFor(data, mode, time);
    delay = data.delayTime.value * (sampleRate * 0.001f);
    return ramper->glidesOnConstant(delay, time, 0, n);
}

void DelayRead::skipZerosPair(DelayRead& a, DelayReadData& dataA, DelayRead& b, DelayReadData& dataB,
                              unsigned long n)
{
    float delayA = 0.0f, delayB = 0.0f;
    BlockParameterBase timeA, timeB;
    if (&a == &b || a.ramper == b.ramper || !a.glidesOverZeros(dataA, delayA, timeA, n) ||
        !b.glidesOverZeros(dataB, delayB, timeB, n))
    {
        a.skipZeros(dataA, n, {0, 0});
        b.skipZeros(dataB, n, {0, 0});
        return;
    }
    // What run() does on that road for each.
    BufferRamper::advanceGlidingPair(*a.ramper, delayA, timeA, 0, *b.ramper, delayB, timeB, 0, n);
    for (DelayRead* head : {&a, &b})
    {
        const DelayReadData& data = head == &a ? dataA : dataB;
        head->still.holds = false;
        head->stillLastBlock = false;
        head->readPosition = advanced(head->readPosition, n, data.source->control.capacity);
    }
}

bool DelayRead::skipZerosPairInChunks(DelayRead& a, const DelayReadData& dataA, DelayRead& b,
                                      const DelayReadData& dataB, unsigned long n, unsigned long chunk)
{
    if (&a == &b || a.ramper == b.ramper) return false;
    // run()'s road without an output, for a store allocated, one delay and one smoothing time.
    float delays[2] = {0.0f, 0.0f};
    BlockParameterBase times[2];
    DelayRead* heads[2] = {&a, &b};
    const DelayReadData* data[2] = {&dataA, &dataB};
    for (int k = 0; k < 2; ++k)
    {
        const DelayWrite* store = data[k]->source;
        const std::int32_t mode = heads[k]->interpolationMode.load(std::memory_order_relaxed);
        if (store == nullptr || !store->allocated || data[k]->delayTime.channelData(0) != nullptr ||
            mode == kCrossfade)
            return false;
        smoothingTimeFor(*data[k], mode, times[k]);
        delays[k] = data[k]->delayTime.value * (heads[k]->sampleRate * 0.001f);
    }
    if (!BufferRamper::advanceConstantPairInChunks(*a.ramper, delays[0], times[0], 0, *b.ramper, delays[1], times[1],
                                                    0, n, chunk))
        return false;
    for (int k = 0; k < 2; ++k)
    {
        heads[k]->still.holds = false;
        heads[k]->stillLastBlock = heads[k]->ramper->getChannelData(0).heldStill;
        heads[k]->readPosition = advanced(heads[k]->readPosition, n, data[k]->source->control.capacity);
    }
    return true;
}

void DelayRead::smoothingTimeFor(const DelayReadData& data, std::int32_t mode, BlockParameterBase& time)
{
    time.isSet = true;
    if (mode != kCrossfade && data.smoothingTime.isSet)
    {
        time.value = data.smoothingTime.value;
        time.buffer = data.smoothingTime.buffer;
        time.channelBuffers = data.smoothingTime.channelBuffers;
        time.offset = data.smoothingTime.offset;
    }
    else
    {
        time.value = mode == kCrossfade ? 0.0f : 50.0f;
    }
}

bool DelayRead::skipZerosAtRest(const DelayReadData& data, unsigned long n, Range<unsigned long> channels)
{
    if (n == 0 || channels.isEmpty()) return true;
    still.holds = false;
    const unsigned long c = channels.reversed ? channels.last : channels.first;
    const DelayWrite* store = data.source;
    if (store == nullptr || !store->allocated || data.delayTime.channelData(c) != nullptr ||
        interpolationMode.load(std::memory_order_relaxed) == kCrossfade)
        return false;
    BlockParameterBase time;
    smoothingTimeFor(data, kCubic, time); // not cross-fading: the cubic and linear heads' smoothing
    if (!ramper->holdAt(data.delayTime.value * (sampleRate * 0.001f), time, c)) return false;
    stillLastBlock = true;
    readPosition = (readPosition + n) % static_cast<std::uint64_t>(store->control.capacity);
    return true;
}

std::int64_t DelayRead::reachAt(const DelayReadData& data, unsigned long c) const
{
    const DelayWrite* store = data.source;
    if (store == nullptr || !store->allocated) return 0;
    const std::int64_t whole = store->control.capacity;
    if (data.delayTime.channelData(c) != nullptr || c >= ramper->getNumChannels()) return whole;
    // As reachesStale counts a read: sample i of a block lies 64 - i + delay samples back, its taps up to
    // three older (cubic) and one newer; the delay clipped as the reads clip it.
    float longest = data.delayTime.value * (sampleRate * 0.001f);
    if (interpolationMode.load(std::memory_order_relaxed) == kCrossfade)
        longest = std::max({longest, static_cast<float>(headDelays[0]), static_cast<float>(headDelays[1])});
    else
        longest = std::max(longest, ramper->getChannelData(c).value);
    if (!std::isfinite(longest)) return whole;
    longest = std::min(std::max(longest, minDelaySamples), static_cast<float>(whole));
    return std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(longest)) + 64 + 3 + 1, whole);
}

void DelayRead::run(DelayReadData& data, unsigned long c, float* out, unsigned long n)
{
    if (still.holds && readStillAgain(data, c, out, n)) return;
    still.holds = false;
    DelayWrite* store = data.source;
    if (store == nullptr || !store->allocated)
    {
        if (out != nullptr) Vec::clear(out, n);
        return;
    }
    const std::int32_t capacity = store->control.capacity;
    const std::int32_t mode = interpolationMode.load(std::memory_order_relaxed);
    stillLastBlock = false;

    const float limit = static_cast<float>(capacity) - static_cast<float>(n);
    const float samplesPerMs = sampleRate * 0.001f;

    // Without an output (a store of zeros) and at one delay, only the smoothing's state and the position move:
    // no buffer of the delays.
    if (out == nullptr && mode != kCrossfade && data.delayTime.channelData(c) == nullptr)
    {
        BlockParameterBase time;
        smoothingTimeFor(data, mode, time);
        if (ramper->advanceConstant(data.delayTime.value * samplesPerMs, time, c, n))
        {
            stillLastBlock = ramper->getChannelData(c).heldStill;
            readPosition = advanced(readPosition, n, capacity);
            return;
        }
    }

    // One delay over the block that the smoothing passes through as it is: no buffer of it.
    if (mode == kCubic && data.delayTime.channelData(c) == nullptr)
    {
        BlockParameterBase time;
        smoothingTimeFor(data, mode, time);
        const float delay = data.delayTime.value * samplesPerMs;
        if (ramper->processConstant(delay, time, c, n))
        {
            stillLastBlock = ramper->getChannelData(c).heldStill;
            // Without an output (a store of zeros) only the position moves.
            if (out != nullptr) readCubicAt(*store, delay, limit, out, n);
            readPosition = advanced(readPosition, n, capacity);
            if (stillLastBlock && out != nullptr) noteStill(data, c, delay, limit, n);
            return;
        }
    }

    BufferRamperData smoothing;
    smoothingTimeFor(data, mode, smoothing.time);

    // The stale-sample paths borrow their own buffers: most blocks need only the delays.
    WorkBuf<float> b(this);

    delaysInSamples(data, c, b.data(), n);
    smoothing.bus.buffer = b.data();
    ramper->processBlock(smoothing, n, {c, c});
    stillLastBlock = mode != kCrossfade && ramper->getChannelData(c).heldStill;

    if (mode == kCrossfade)
    {
        readCrossfade(data, *store, b.data(), out, limit, c, n);
        return;
    }

    // Without an output (a store of zeros) the smoothing above and the position are all that move.
    if (out != nullptr && mode == kCubic)
    {
        readMovingCubic(*store, b.data(), limit, out, n);
    }
    else if (out != nullptr)
    {
        if (store->hasStaleSamples() && reachesStale(*store, Vec::maxValue(b.data(), n), limit, n, 1))
        {
            WorkBuf<float> a(this), x(this);
            Vec::clip(b.data(), minDelaySamples, limit, a.data(), n);
            indexStep(a.data(), x.data(), capacity, n);
            zeroStaleTaps(*store, x.data(), n, 0, 1);
        }
        // The clip, index and interpolated read in one pass, rounded as the passes they replace.
        Vec::linearRead(b.data(), circularRead(limit, capacity), store->control.storage.data,
                        static_cast<Vec::Size>(store->storageLength), out, n);
    }
    readPosition = advanced(readPosition, n, capacity);
}

namespace
{
std::uint32_t bitsOf(float x)
{
    return std::bit_cast<std::uint32_t>(x);
}
} // namespace

void DelayRead::noteStill(const DelayReadData& data, unsigned long c, float delay, float limit, unsigned long n)
{
    // readCubicStill's whole delay and fraction; its bounds are checked at every read.
    float x = delay > minDelaySamples ? delay : minDelaySamples;
    x = x < limit ? x : limit;
    if (!(x >= 0.0f) || data.source->control.capacity >= (1 << 24)) return;
    still.whole = static_cast<std::int64_t>(x);
    still.f = x - static_cast<float>(still.whole);
    still.delayBits = bitsOf(data.delayTime.value);
    still.timeSet = data.smoothingTime.isSet;
    still.timeBits = bitsOf(data.smoothingTime.value);
    still.minDelayBits = bitsOf(minDelaySamples);
    still.store = data.source;
    still.n = n;
    still.c = c;
    still.holds = true;
}

bool DelayRead::stillKeyHolds(const DelayReadData& data, unsigned long c, unsigned long n) const
{
    return data.source == still.store && n == still.n && c == still.c &&
           bitsOf(data.delayTime.value) == still.delayBits && data.smoothingTime.isSet == still.timeSet &&
           bitsOf(data.smoothingTime.value) == still.timeBits && bitsOf(minDelaySamples) == still.minDelayBits &&
           data.delayTime.channelData(c) == nullptr && data.smoothingTime.channelData(c) == nullptr;
}

bool DelayRead::readStillAgain(const DelayReadData& data, unsigned long c, float* out, unsigned long n)
{
    // The same delay, smoothing, store, length and channel as the read that held still: the smoothing passes
    // its constant again and changes nothing (the state is where that read left it), so only the read and
    // the position are left, and no stale sample lies in the store to be zeroed first.
    return out != nullptr && stillKeyHolds(data, c, n) && readHeldAgain(out, n);
}

bool DelayRead::readHeldAgain(float* out, unsigned long n)
{
    // readCubicStill's taps; most reads find them in one run of the store.
    if (const float* newest = heldRun(n))
    {
        Vec::cubicRun(newest, still.f, out, n);
    }
    else
    {
        const DelayWrite* store = still.store;
        if (!still.holds || n != still.n || interpolationMode.load(std::memory_order_relaxed) != kCubic ||
            !store->allocated || store->hasStaleSamples() ||
            !cubicRunsHeldStill(*store, readPosition, still.whole, still.f, out, n))
            return false;
    }
    stillLastBlock = true;
    readPosition = advanced(readPosition, n, still.store->control.capacity);
    return true;
}

bool DelayRead::readHeldAgainPair(DelayRead& a, float* outA, DelayRead& b, float* outB, unsigned long n)
{
    if (&a == &b) return false;
    const float* newestA = a.heldRun(n);
    const float* newestB = b.heldRun(n);
    if (newestA == nullptr || newestB == nullptr) return false;
    Vec::cubicRunPair(newestA, a.still.f, outA, newestB, b.still.f, outB, n);
    a.stillLastBlock = b.stillLastBlock = true;
    a.readPosition = advanced(a.readPosition, n, a.still.store->control.capacity);
    b.readPosition = advanced(b.readPosition, n, b.still.store->control.capacity);
    return true;
}

void DelayRead::delaysInSamples(const DelayReadData& data, unsigned long c, float* delays, unsigned long n) const
{
    const float samplesPerMs = sampleRate * 0.001f;
    if (const float* t = data.delayTime.channelData(c))
        Vec::scale(t, samplesPerMs, delays, n);
    else
        Vec::fill(delays, data.delayTime.value * samplesPerMs, n);
}

void DelayRead::readMovingCubic(DelayWrite& store, const float* delays, float limit, float* out, unsigned long n)
{
    if (store.hasStaleSamples() && reachesStale(store, Vec::maxValue(delays, n), limit, n, 3))
    {
        WorkBuf<float> x(this);
        cubicIndices(delays, limit, store.control.capacity, x.data(), n);
        zeroStaleTaps(store, x.data(), n, 3, 1);
    }
    readCubic(store, delays, limit, out, n);
}

void DelayRead::processPair(DelayRead& a, DelayReadData& dataA, DelayRead& b, DelayReadData& dataB, unsigned long n)
{
    const std::int32_t modeA = a.interpolationMode.load(std::memory_order_relaxed);
    const std::int32_t modeB = b.interpolationMode.load(std::memory_order_relaxed);
    float* outA = dataA.bus.channelData(0);
    float* outB = dataB.bus.channelData(0);
    DelayWrite* storeA = dataA.source;
    DelayWrite* storeB = dataB.source;
    // Only moving delays read by the cubic head pair up: the others take their own paths.
    if (n == 0 || &a == &b || modeA != kCubic || modeB != kCubic || outA == nullptr || outB == nullptr ||
        storeA == nullptr || storeB == nullptr || !storeA->allocated || !storeB->allocated ||
        dataA.delayTime.channelData(0) == nullptr || dataB.delayTime.channelData(0) == nullptr)
    {
        a.processBlock(dataA, n, {0, 0});
        b.processBlock(dataB, n, {0, 0});
        return;
    }

    // run()'s steps for a moving cubic read, the two smoothers side by side.
    a.still.holds = b.still.holds = false;
    WorkBuf<float> delaysA(&a), delaysB(&b);
    BufferRamperData smoothingA, smoothingB;
    smoothingTimeFor(dataA, modeA, smoothingA.time);
    smoothingTimeFor(dataB, modeB, smoothingB.time);
    a.delaysInSamples(dataA, 0, delaysA.data(), n);
    b.delaysInSamples(dataB, 0, delaysB.data(), n);
    smoothingA.bus.buffer = delaysA.data();
    smoothingB.bus.buffer = delaysB.data();
    BufferRamper::processPair(*a.ramper, smoothingA, 0, *b.ramper, smoothingB, 0, n);
    for (auto [head, store, delays, out] :
         {std::tuple{&a, storeA, delaysA.data(), outA}, std::tuple{&b, storeB, delaysB.data(), outB}})
    {
        const std::int32_t capacity = store->control.capacity;
        head->stillLastBlock = head->ramper->getChannelData(0).heldStill;
        head->readMovingCubic(*store, delays, static_cast<float>(capacity) - static_cast<float>(n), out, n);
        head->readPosition = (head->readPosition + n) % static_cast<std::uint64_t>(capacity);
    }
}

void DelayRead::readCubicAt(DelayWrite& store, float delay, float limit, float* out, unsigned long n)
{
    if (store.hasStaleSamples() && reachesStale(store, delay, limit, n, 3))
    {
        WorkBuf<float> b(this), x(this);
        Vec::fill(b.data(), delay, n);
        cubicIndices(b.data(), limit, store.control.capacity, x.data(), n);
        zeroStaleTaps(store, x.data(), n, 3, 1);
    }
    if (!readCubicStill(store, delay, limit, out, n))
    {
        WorkBuf<float> b(this);
        Vec::fill(b.data(), delay, n);
        readCubic(store, b.data(), limit, out, n);
    }
}

bool DelayRead::readsOnlyFresh(const DelayWrite& store, float longestMs, unsigned long n) const
{
    if (!store.allocated || store.storageLength == 0) return false;
    if (!store.hasStaleSamples()) return true;
    const float limit = static_cast<float>(store.control.capacity) - static_cast<float>(n);
    return !reachesStale(store, longestMs * (sampleRate * 0.001f), limit, n, 1);
}

Vec::CircularRead DelayRead::takeUnsmoothedReads(const DelayWrite& store, unsigned long n, float& samplesPerMs)
{
    const std::int32_t capacity = store.control.capacity;
    samplesPerMs = sampleRate * 0.001f;
    stillLastBlock = false;
    still.holds = false;
    const Vec::CircularRead geometry = circularRead(static_cast<float>(capacity) - static_cast<float>(n), capacity);
    readPosition = (readPosition + n) % static_cast<std::uint64_t>(capacity);
    return geometry;
}

bool DelayRead::reachesStale(const DelayWrite& store, float longest, float limit, unsigned long n,
                             std::int64_t olderTaps) const
{
    // Sample i reads about 64 - i + delay[i] samples back (the delay clipped to [minDelaySamples, limit]
    // as the reads clip it), its taps one newer and olderTaps older. A NaN maximum takes the per-tap path.
    const float high = std::min(std::max(longest, minDelaySamples), limit);
    if (!std::isfinite(high)) return true;
    const auto ageLow = static_cast<std::int64_t>(minDelaySamples) + 64 - static_cast<std::int64_t>(n) - 1;
    const auto ageHigh = static_cast<std::int64_t>(std::ceil(high)) + 64 + olderTaps + 1;
    return store.reachesStale(readPosition, ageLow, ageHigh);
}

void DelayRead::cubicIndices(const float* delay, float limit, std::int32_t capacity, float* index,
                             unsigned long n) const
{
    const float* offsets = offsetTable.data;
    const auto position = static_cast<float>(readPosition);
    for (unsigned long i = 0; i < n; ++i)
    {
        float x = delay[i] > minDelaySamples ? delay[i] : minDelaySamples;
        x = x < limit ? x : limit;
        const float whole = x >= 0.0f && x < 2147483648.0f ? static_cast<float>(static_cast<std::int32_t>(x))
                                                           : std::trunc(x);
        float p = (whole + offsets[i]) * -1.0f + position;
        if (p < static_cast<float>(DelayWrite::kGuard)) p += static_cast<float>(capacity);
        index[i] = p;
    }
}

bool DelayRead::readCubicStill(const DelayWrite& store, float delay, float limit, float* out, unsigned long n) const
{
    const auto length = static_cast<std::int64_t>(store.storageLength);
    const std::int32_t capacity = store.control.capacity;
    if (n == 0 || length == 0 || capacity >= (1 << 24)) return false;
    float x = delay > minDelaySamples ? delay : minDelaySamples; // NaN becomes the least
    x = x < limit ? x : limit;
    if (!(x >= 0.0f)) return false;
    const auto whole = static_cast<std::int64_t>(x); // x < capacity: the truncation is exact
    const float f = x - static_cast<float>(whole);
    return cubicRunsHeldStill(store, readPosition, whole, f, out, n);
}

void DelayRead::readCubic(const DelayWrite& store, const float* delay, float limit, float* out, unsigned long n)
{
    const float* table = store.control.storage.data;
    const auto length = static_cast<std::size_t>(store.storageLength);
    if (length == 0)
    {
        Vec::clear(out, n);
        return;
    }
    const std::int32_t capacity = store.control.capacity;

    // A delay that holds still: whole part, fraction and weights once, taps on consecutive samples.
    // A moving delay mostly differs at the ends already; else one pass without a branch per sample, unless
    // the smoothing that made the delays found them all equal already (it held still).
    bool still = n > 0 && delay[n - 1] == delay[0];
    if (still && !stillLastBlock)
        for (unsigned long i = 1; i < n; ++i)
            still &= delay[i] == delay[0];
    if (still && readCubicStill(store, delay[0], limit, out, n)) return;

    // Per-sample positions: the clip, truncation, weights, index and four taps in vector lanes, rounded
    // as the scalar loop over them rounds.
    Vec::cubicRead(delay, circularRead(limit, capacity), table, length, out, n);
}

Vec::CircularRead DelayRead::circularRead(float limit, std::int32_t capacity) const
{
    return {minDelaySamples, limit, kDelaySpare, static_cast<float>(readPosition), static_cast<float>(capacity),
            static_cast<float>(DelayWrite::kGuard)};
}

void DelayRead::readCrossfade(DelayReadData& data, DelayWrite& store, const float* delay, float* out,
                              float limit, unsigned long c, unsigned long n)
{
    const std::int32_t capacity = store.control.capacity;
    const float* times = data.smoothingTime.channelData(c);

    unsigned long p = 0;
    while (p < n)
    {
        const unsigned long chunk =
            static_cast<unsigned long>(std::min<std::uint64_t>(n - p, crossfadeLength - crossfadePosition));
        if (chunk == 0) break;
        // Without an output (a store of zeros) only the crossfade's course moves.
        if (out != nullptr) readCrossfadeChunk(store, out + p, chunk);

        crossfadePosition += chunk;
        readPosition = advanced(readPosition, chunk, capacity);
        if (crossfadePosition == crossfadeLength)
        {
            // A new delay is taken once per crossfade, at its end: the next one moves to it.
            const unsigned long last = p + chunk - 1;
            const float t = times != nullptr ? times[last] : data.smoothingTime.value;
            crossfadePosition = 0;
            crossfadeLength =
                std::max<std::uint64_t>(4, wholeSamples(t * 0.001f * sampleRate, 0.0f, 1.0e12f));
            const int target = newestHead ? 0 : 1;
            headDelays[target] = wholeSamples(std::trunc(delay[last]), minDelaySamples, limit);
            newestHead = target == 1;
        }
        p += chunk;
    }
}

void DelayRead::readCrossfadeChunk(DelayWrite& store, float* out, unsigned long chunk)
{
    WorkBuf<float> index(this), other(this), angle(this), weight(this);
    const float* table = store.control.storage.data;
    const auto length = static_cast<Vec::Size>(store.storageLength);
    const std::int32_t capacity = store.control.capacity;

    Vec::fill(index.data(), static_cast<float>(headDelays[0]), chunk);
    indexStep(index.data(), index.data(), capacity, chunk);
    if (store.hasStaleSamples()) zeroStaleTaps(store, index.data(), chunk, 0, 1);
    Vec::tableLookupInterpolated(index.data(), 1.0f, 0.0f, table, length, out, chunk);
    if (headDelays[0] == headDelays[1]) return;

    Vec::fill(index.data(), static_cast<float>(headDelays[1]), chunk);
    indexStep(index.data(), index.data(), capacity, chunk);
    if (store.hasStaleSamples()) zeroStaleTaps(store, index.data(), chunk, 0, 1);
    Vec::tableLookupInterpolated(index.data(), 1.0f, 0.0f, table, length, other.data(), chunk);

    const auto s = static_cast<float>((std::numbers::pi / 2.0) / static_cast<double>(crossfadeLength));
    Vec::ramp(angle.data(), static_cast<float>(crossfadePosition) * s, s, chunk);
    Vec::sin(angle.data(), weight.data(), chunk);
    Vec::multiply(weight.data(), weight.data(), weight.data(), chunk); // sin^2: the newest head
    Vec::cos(angle.data(), angle.data(), chunk);
    Vec::multiply(angle.data(), angle.data(), angle.data(), chunk); // cos^2: the older head
    float* newest = newestHead ? other.data() : out;
    float* older = newestHead ? out : other.data();
    Vec::multiply(older, angle.data(), angle.data(), chunk);
    Vec::multiplyAdd(newest, weight.data(), angle.data(), out, chunk);
}
} // namespace Korvel::DSP
