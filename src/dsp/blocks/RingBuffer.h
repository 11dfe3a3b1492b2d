#pragma once

#include "dsp/framework/Buffer.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <functional>

namespace Korvel::DSP
{
// A fixed ring of the last `size` samples that calls back every `intervalSamples` samples written,
// with the newest sample just before `writeIndex`.
template <typename T> class RingBuffer
{
public:
    // (ring data, writeIndex, size, sinceCallback, samples of the current write consumed so far)
    using Callback = std::function<void(T*, unsigned long, unsigned long, unsigned long, unsigned long)>;

    RingBuffer(unsigned long ringSize, float interval)
        : buffer(ringSize), size(ringSize), intervalMs(interval)
    {
        setSampleRate(sampleRate);
    }
    virtual ~RingBuffer() = default;

    // Message thread, while the ring is not written.
    void setSampleRate(float rate)
    {
        sampleRate = rate;
        const auto samples = static_cast<unsigned long>(intervalMs * 0.001f * rate);
        // At least one sample, so a write always moves on.
        intervalSamples = std::max(intervalMs > 0.0f ? samples : size, 1ul);
    }

    // Audio thread; the callback runs inside.
    void write(const T* data, unsigned long n)
    {
        unsigned long consumed = 0;
        while (consumed < n)
        {
            const unsigned long d = std::min(intervalSamples - sinceCallback, n - consumed);
            store(data + consumed, d);
            consumed += d;
            sinceCallback += d;
            if (sinceCallback >= intervalSamples)
            {
                if (callback) callback(buffer.data, writeIndex, size, sinceCallback, consumed);
                sinceCallback = 0;
            }
        }
    }

    Callback callback;
    Buffer<T> buffer;
    float sampleRate = 44100.0f;
    unsigned long size = 0;
    unsigned long writeIndex = 0;
    unsigned long sinceCallback = 0;
    float intervalMs = 0.0f;
    unsigned long intervalSamples = 0;

private:
    // Copies d samples from writeIndex on, wrapping; of a run longer than the ring only the last
    // `size` samples can stay.
    void store(const T* data, unsigned long d)
    {
        if (size == 0) return;
        if (d > size)
        {
            writeIndex = (writeIndex + (d - size)) % size;
            data += d - size;
            d = size;
        }
        const unsigned long first = std::min(d, size - writeIndex);
        Vec::copy(data, buffer.data + writeIndex, first);
        Vec::copy(data + first, buffer.data, d - first);
        writeIndex = (writeIndex + d) % size;
    }
};
} // namespace Korvel::DSP
