#include "dsp/blocks/DelayWrite.h"

#include "dsp/vector/Vec.h"

#include <algorithm>

namespace Korvel::DSP
{
void DelayWrite::resize(float rate, float maxDelay)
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
    control.storage.allocate(static_cast<unsigned long>(storageLength));
    Vec::clear(control.storage.data, control.storage.size);
    control.writePosition = kGuard;
    allocated = true;
}

void DelayWrite::write(const float* x, unsigned long k)
{
    const std::int32_t c = control.capacity;
    if (!allocated || c <= 0) return;
    float* storage = control.storage.data;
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

void DelayWrite::clear()
{
    if (allocated) Vec::clear(control.storage.data, control.storage.size);
}
} // namespace Korvel::DSP
