#pragma once

#include "dsp/framework/BufferPoolUser.h"

namespace Korvel::DSP
{
// A scoped loan of one buffer array: one kPoolBufferSize-sample buffer per channel of the pool.
template <typename T>
class WorkArrayBuf
{
public:
    explicit WorkArrayBuf(BufferPoolUser<T>* borrower) : user(borrower)
    {
        user->checkBufPool();
        buffer = user->getBufferPool()->takeArray();
    }
    ~WorkArrayBuf()
    {
        // A pooled array's listener is its pool's list of arrays; the spare has none.
        if (buffer != nullptr && buffer->listener != nullptr)
            static_cast<typename BufferPool<T>::template BufferList<SharedBufferArray<T>>*>(buffer->listener)
                ->release(buffer);
    }
    WorkArrayBuf(const WorkArrayBuf&) = delete;
    WorkArrayBuf& operator=(const WorkArrayBuf&) = delete;

    T** channels() const { return buffer->channels; }
    T* channel(unsigned long c) const { return buffer->channels[c]; }

    SharedBufferArray<T>* buffer = nullptr;
    BufferPoolUser<T>* user = nullptr;
};
} // namespace Korvel::DSP
