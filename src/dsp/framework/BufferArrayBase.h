#pragma once

#include <cstdlib>

namespace Korvel::DSP
{
// An array of channel pointers; whether the channel buffers are owned is the derived class's business.
template <typename T> class BufferArrayBase
{
public:
    BufferArrayBase() = default;
    virtual ~BufferArrayBase() { std::free(channels); }
    BufferArrayBase(const BufferArrayBase&) = delete;
    BufferArrayBase& operator=(const BufferArrayBase&) = delete;
    // Movable so that bus arrays can live in a vector that is resized while nothing processes.
    BufferArrayBase(BufferArrayBase&& other) noexcept : channels(other.channels), count(other.count)
    {
        other.channels = nullptr;
        other.count = 0;
    }
    BufferArrayBase& operator=(BufferArrayBase&& other) noexcept
    {
        if (this != &other)
        {
            std::free(channels);
            channels = other.channels;
            count = other.count;
            other.channels = nullptr;
            other.count = 0;
        }
        return *this;
    }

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
