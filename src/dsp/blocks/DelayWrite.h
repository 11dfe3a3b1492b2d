#pragma once

#include "dsp/framework/Buffer.h"

#include <cstdint>

namespace Korvel::DSP
{
// A circular sample store with four guard samples in front of it: indices 0..3 repeat the last four
// samples of the circular area (indices C..C+3), so a four-point read at the start of the area never
// needs to wrap. Read by DelayRead heads.
class DelayWrite
{
public:
    static constexpr std::int32_t kGuard = 4;
    static constexpr std::int32_t kSpare = 64; // capacity beyond the longest delay

    struct delwritectl
    {
        std::int32_t capacity = 0;      // C: a multiple of 4 plus 64
        Buffer<float> storage;          // C + 4 samples: guards, then the circular area
        std::int32_t writePosition = 4; // next index written, between 4 and C + 4
    };

    // Message thread (the owner's init): (re)allocates a zeroed store for delays up to maxDelayMs.
    void resize(float rate, float maxDelay);
    // Audio thread: appends k samples at the write position, wrapping and refreshing the guards.
    void write(const float* x, unsigned long k);
    // Zeroes the samples; positions stay.
    void clear();
    // Audio thread: whether every sample of the store is zero (the last capacity of writes were).
    bool holdsOnlyZeros() const { return allocated && zeroRun >= control.capacity; }
    // Audio thread, on a store that holds only zeros: moves on as a write of k zeros would.
    void skipZeros(unsigned long k);

    float sampleRate = 0.0f;
    float maxDelayMs = 0.0f;
    delwritectl control;
    std::int64_t storageLength = 0; // C + 4
    bool allocated = false;

private:
    std::int64_t zeroRun = 0; // zeros written since the last sample that was not
};
} // namespace Korvel::DSP
