#include "dsp/blocks/DelayRead.h"

#include "dsp/blocks/DelayWrite.h"
#include "dsp/framework/BufferPool.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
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
    readPosition = static_cast<std::uint64_t>(DelayWrite::kGuard);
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
    float* out = data.bus.channelData(c);
    if (out == nullptr) return;
    const DelayWrite* store = data.source;
    if (store == nullptr || !store->allocated)
    {
        Vec::clear(out, n);
        return;
    }
    const std::int32_t capacity = store->control.capacity;
    const std::int32_t mode = interpolationMode.load(std::memory_order_relaxed);

    WorkBuf<float> a(this), b(this), x(this), y(this);
    const float limit = static_cast<float>(capacity) - static_cast<float>(n);

    // Delay in samples.
    const float samplesPerMs = sampleRate * 0.001f;
    if (const float* t = data.delayTime.channelData(c))
        Vec::scale(t, samplesPerMs, b.data(), n);
    else
        Vec::fill(b.data(), data.delayTime.value * samplesPerMs, n);

    BufferRamperData smoothing;
    smoothing.bus.buffer = b.data();
    smoothing.time.isSet = true;
    if (mode != kCrossfade && data.smoothingTime.isSet)
    {
        smoothing.time.value = data.smoothingTime.value;
        smoothing.time.buffer = data.smoothingTime.buffer;
        smoothing.time.channelBuffers = data.smoothingTime.channelBuffers;
        smoothing.time.offset = data.smoothingTime.offset;
    }
    else
    {
        smoothing.time.value = mode == kCrossfade ? 0.0f : 50.0f;
    }
    ramper->processBlock(smoothing, n, {c, c});

    if (mode == kCrossfade)
    {
        readCrossfade(data, *store, b.data(), out, limit, c, n);
        return;
    }

    Vec::clip(b.data(), minDelaySamples, limit, a.data(), n);
    if (mode == kCubic)
    {
        Vec::truncate(a.data(), x.data(), n);
        Vec::fractionalPart(a.data(), a.data(), n);
        Vec::scaleOffset(a.data(), -0.1666667f, 0.1666667f, y.data(), n);
        indexStep(x.data(), x.data(), capacity, n);
        readCubic(*store, x.data(), a.data(), y.data(), out, n);
    }
    else
    {
        indexStep(a.data(), x.data(), capacity, n);
        Vec::tableLookupInterpolated(x.data(), 1.0f, 0.0f, store->control.storage.data,
                                     static_cast<Vec::Size>(store->storageLength), out, n);
    }
    readPosition = (readPosition + n) % static_cast<std::uint64_t>(capacity);
}

void DelayRead::readCubic(const DelayWrite& store, float* index, const float* f, const float* oneMinusFOver6,
                          float* out, unsigned long n)
{
    WorkBuf<float> a(this), b(this), c(this), d(this), g(this), e(this);
    const float* table = store.control.storage.data;
    const auto length = static_cast<Vec::Size>(store.storageLength);
    // Four neighbours, newest first; index holds whole numbers, so these are plain samples.
    Vec::tableLookupInterpolated(index, 1.0f, 0.0f, table, length, a.data(), n);
    Vec::offset(index, -1.0f, index, n);
    Vec::tableLookupInterpolated(index, 1.0f, 0.0f, table, length, b.data(), n);
    Vec::offset(index, -1.0f, index, n);
    Vec::tableLookupInterpolated(index, 1.0f, 0.0f, table, length, c.data(), n);
    Vec::offset(index, -1.0f, index, n);
    Vec::tableLookupInterpolated(index, 1.0f, 0.0f, table, length, d.data(), n);

    // out = b + f ((c - b) - (1 - f)/6 ((d - a - 3(c - b)) f + (d + 2a - 3b)))
    Vec::subtract(d.data(), a.data(), out, n);
    Vec::subtract(c.data(), b.data(), g.data(), n);
    Vec::scaleAdd(g.data(), -3.0f, out, out, n);
    Vec::multiply(out, f, out, n);
    Vec::scaleAdd(a.data(), 2.0f, d.data(), e.data(), n);
    Vec::scaleAdd(b.data(), -3.0f, e.data(), e.data(), n);
    Vec::add(out, e.data(), out, n);
    Vec::multiply(out, oneMinusFOver6, out, n);
    Vec::subtract(g.data(), out, out, n);
    Vec::multiplyAdd(out, f, b.data(), out, n);
}

void DelayRead::readCrossfade(DelayReadData& data, const DelayWrite& store, const float* delay, float* out,
                              float limit, unsigned long c, unsigned long n)
{
    WorkBuf<float> index(this), other(this), angle(this), weight(this);
    const float* table = store.control.storage.data;
    const auto length = static_cast<Vec::Size>(store.storageLength);
    const std::int32_t capacity = store.control.capacity;
    const float* times = data.smoothingTime.channelData(c);

    unsigned long p = 0;
    while (p < n)
    {
        const unsigned long chunk =
            static_cast<unsigned long>(std::min<std::uint64_t>(n - p, crossfadeLength - crossfadePosition));
        if (chunk == 0) break;

        Vec::fill(index.data(), static_cast<float>(headDelays[0]), chunk);
        indexStep(index.data(), index.data(), capacity, chunk);
        Vec::tableLookupInterpolated(index.data(), 1.0f, 0.0f, table, length, out + p, chunk);

        if (headDelays[0] != headDelays[1])
        {
            Vec::fill(index.data(), static_cast<float>(headDelays[1]), chunk);
            indexStep(index.data(), index.data(), capacity, chunk);
            Vec::tableLookupInterpolated(index.data(), 1.0f, 0.0f, table, length, other.data(), chunk);

            const auto s =
                static_cast<float>((std::numbers::pi / 2.0) / static_cast<double>(crossfadeLength));
            Vec::ramp(angle.data(), static_cast<float>(crossfadePosition) * s, s, chunk);
            Vec::sin(angle.data(), weight.data(), chunk);
            Vec::multiply(weight.data(), weight.data(), weight.data(), chunk); // sin^2: the newest head
            Vec::cos(angle.data(), angle.data(), chunk);
            Vec::multiply(angle.data(), angle.data(), angle.data(), chunk); // cos^2: the older head
            float* head0 = out + p;
            float* newest = newestHead ? other.data() : head0;
            float* older = newestHead ? head0 : other.data();
            Vec::multiply(older, angle.data(), angle.data(), chunk);
            Vec::multiplyAdd(newest, weight.data(), angle.data(), head0, chunk);
        }

        crossfadePosition += chunk;
        readPosition = (readPosition + chunk) % static_cast<std::uint64_t>(capacity);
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
} // namespace Korvel::DSP
