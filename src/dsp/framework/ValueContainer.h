#pragma once

namespace Korvel::DSP
{
// One input value of a block: a constant, one per-sample buffer shared by all channels, or one
// buffer per channel, read from `offset`. Per-channel buffers win over the shared buffer.
// No virtual members: records of them are built on the stack for every call, a vtable pointer would
// be one more word to write and copy each time.
class ValueContainer
{
public:
    // Samples of channel c from `offset`, or null when the input is the constant `value`.
    float* channelData(unsigned long c) const
    {
        if (channelBuffers != nullptr)
            return channelBuffers[c] + offset;
        if (buffer != nullptr)
            return buffer + offset;
        return nullptr;
    }
    bool isConstant() const { return channelBuffers == nullptr && buffer == nullptr; }

    float value = 0.0f;
    float* buffer = nullptr;
    float** channelBuffers = nullptr;
    unsigned long offset = 0;
};
} // namespace Korvel::DSP
