#pragma once

#include "dsp/blocks/BiquadState.h"
#include "dsp/framework/Buffer.h"
#include "dsp/framework/BufferPool.h"

#include <bit>
#include <cstdint>

namespace Korvel::DSP
{
// History in the layout of the vector layer's biquad: elements 0 and 1 of `input` and `output` are
// the two previous samples, the sub-block follows from element 2.
template <typename T> class AccelerateBiquadState : public BiquadState
{
public:
    static constexpr unsigned long kSize = kPoolBufferSize + 2;

    // Room for sub-blocks of up to size - 2 samples.
    explicit AccelerateBiquadState(unsigned long length = kSize) : size(length), input(length), output(length) {}

    // Only the history: the rest is written before every read.
    void clear() override
    {
        input.data[0] = input.data[1] = output.data[0] = output.data[1] = T(0);
    }

    void clearBadStateValue() override
    {
        input.data[0] = kept(input.data[0]);
        input.data[1] = kept(input.data[1]);
        output.data[0] = kept(output.data[0]);
        output.data[1] = kept(output.data[1]);
    }

    // One history value as clearBadStateValue leaves it: judged in single precision, kept if its magnitude
    // lies strictly between 1e-15 and 1e15 (so NaN is not); a double survivor is stored rounded to single
    // precision. The magnitude is compared by its bits: non-negative floats order as their bit patterns do,
    // and NaN's lie above infinity's.
    static T kept(T x)
    {
        const float v = static_cast<float>(x);
        const std::uint32_t m = std::bit_cast<std::uint32_t>(v) & 0x7fffffffu;
        return (m > kLowestKept && m < kHighestKept) ? static_cast<T>(v) : T(0);
    }

    const unsigned long size;
    Buffer<T> input;
    Buffer<T> output;

private:
    static constexpr std::uint32_t kLowestKept = std::bit_cast<std::uint32_t>(1.0e-15f);
    static constexpr std::uint32_t kHighestKept = std::bit_cast<std::uint32_t>(1.0e15f);
};
} // namespace Korvel::DSP
