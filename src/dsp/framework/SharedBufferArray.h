#pragma once

#include "dsp/framework/BufferArray.h"
#include "dsp/framework/SharedObject.h"

namespace Korvel::DSP
{
// A pooled buffer array: one buffer per channel.
template <typename T>
class SharedBufferArray : public SharedObject, public BufferArray<T>
{
public:
    SharedBufferArray(unsigned long bufferSize, unsigned long channelCount) : BufferArray<T>(bufferSize)
    {
        this->resize(channelCount);
    }
    // Views of a pool's block, channel after channel `stride` samples apart.
    SharedBufferArray(T* storage, unsigned long bufferSize, unsigned long stride, unsigned long channelCount)
        : BufferArray<T>(storage, bufferSize, stride, channelCount)
    {
    }
};
} // namespace Korvel::DSP
