#pragma once

#include "dsp/framework/BlockBus.h"

namespace Korvel::DSP
{
// What a consumer reads a MIDI value ramper's output through.
class BufferProvider
{
public:
    virtual ~BufferProvider() = default;

    // Audio thread: the output of the current host block, read from the current sub-block's offset.
    virtual BlockBus getBuffer() = 0;
    // Whether the output has one buffer per MIDI channel (per note) instead of one shared buffer.
    virtual bool shouldProcessPerVoice() const = 0;
};
} // namespace Korvel::DSP
