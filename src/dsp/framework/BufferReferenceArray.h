#pragma once

#include "dsp/framework/BufferArrayBase.h"

namespace Korvel::DSP
{
// Channel pointers into buffers owned elsewhere (the host's buffers, pointed at for every block).
template <typename T>
class BufferReferenceArray : public BufferArrayBase<T>
{
};
} // namespace Korvel::DSP
