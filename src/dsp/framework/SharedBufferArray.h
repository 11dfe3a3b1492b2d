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
};
} // namespace Korvel::DSP
