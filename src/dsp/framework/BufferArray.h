#pragma once

#include "dsp/framework/BufferArrayBase.h"

#include <cstdlib>

namespace Korvel::DSP
{
// One owned, zero-filled buffer of `bufferSize` samples per channel.
template <typename T>
class BufferArray : public BufferArrayBase<T>
{
public:
    explicit BufferArray(unsigned long size = 0) : bufferSize(size) {}
    ~BufferArray() override { freeChannels(); }

    void resize(unsigned long newCount) override
    {
        freeChannels();
        ownsChannels = true;
        BufferArrayBase<T>::resize(newCount);
        for (unsigned long c = 0; c < newCount; ++c)
            this->channels[c] = static_cast<T*>(std::calloc(bufferSize > 0 ? bufferSize : 1, sizeof(T)));
    }

    unsigned long bufferSize = 0;

protected:
    // Views of memory someone else owns (a pool's block): channel c starts `stride` samples after
    // channel c - 1, and none is freed here.
    BufferArray(T* storage, unsigned long size, unsigned long stride, unsigned long channelCount) : bufferSize(size)
    {
        BufferArrayBase<T>::resize(channelCount);
        for (unsigned long c = 0; c < channelCount; ++c)
            this->channels[c] = storage + c * stride;
        ownsChannels = false;
    }

private:
    void freeChannels()
    {
        if (!ownsChannels) return;
        for (unsigned long c = 0; c < this->count; ++c)
        {
            std::free(this->channels[c]);
            this->channels[c] = nullptr;
        }
    }

    bool ownsChannels = true;
};
} // namespace Korvel::DSP
