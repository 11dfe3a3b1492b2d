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
        BufferArrayBase<T>::resize(newCount);
        for (unsigned long c = 0; c < newCount; ++c)
            this->channels[c] = static_cast<T*>(std::calloc(bufferSize > 0 ? bufferSize : 1, sizeof(T)));
    }

    unsigned long bufferSize = 0;

private:
    void freeChannels()
    {
        for (unsigned long c = 0; c < this->count; ++c)
        {
            std::free(this->channels[c]);
            this->channels[c] = nullptr;
        }
    }
};
} // namespace Korvel::DSP
