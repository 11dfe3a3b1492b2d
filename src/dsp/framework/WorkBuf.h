#pragma once

#include "dsp/framework/BufferPoolUser.h"

namespace Korvel::DSP
{
// A scoped loan of one single buffer of kPoolBufferSize samples. Loans end in reverse order of
// creation. The contents are whatever the previous borrower left: write before reading.
template <typename T>
class WorkBuf
{
public:
    explicit WorkBuf(BufferPoolUser<T>* borrower) : user(borrower)
    {
        user->checkBufPool();
        buffer = user->getBufferPool()->takeSingle();
    }
    ~WorkBuf() { release(); }
    WorkBuf(const WorkBuf&) = delete;
    WorkBuf& operator=(const WorkBuf&) = delete;

    T* data() const { return buffer->data; }

    void release()
    {
        // A pooled buffer's listener is its pool's list of singles; the spare has none.
        if (!released && buffer != nullptr && buffer->listener != nullptr)
            static_cast<typename BufferPool<T>::template BufferList<SharedBuffer<T>>*>(buffer->listener)
                ->release(buffer);
        released = true;
    }

    SharedBuffer<T>* buffer = nullptr;
    BufferPoolUser<T>* user = nullptr;
    bool released = false;
};
} // namespace Korvel::DSP
