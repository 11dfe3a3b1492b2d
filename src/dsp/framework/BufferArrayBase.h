#pragma once

#include <cstdlib>

namespace Korvel::DSP
{
// An array of channel pointers; whether the channel buffers are owned is the derived class's business.
template <typename T>
class BufferArrayBase
{
public:
    BufferArrayBase() = default;
    virtual ~BufferArrayBase() { std::free(channels); }
    BufferArrayBase(const BufferArrayBase&) = delete;
    BufferArrayBase& operator=(const BufferArrayBase&) = delete;

    // Makes room for `newCount` channel pointers, all null. Allocates.
    virtual void resize(unsigned long newCount)
    {
        std::free(channels);
        count = newCount;
        channels = newCount > 0 ? static_cast<T**>(std::calloc(newCount, sizeof(T*))) : nullptr;
    }

    T** channels = nullptr;
    unsigned long count = 0;
};
} // namespace Korvel::DSP
