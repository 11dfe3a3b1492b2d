#pragma once

#include "dsp/framework/Buffer.h"
#include "dsp/framework/SharedObject.h"

namespace Korvel::DSP
{
// A pooled single buffer.
template <typename T>
class SharedBuffer : public SharedObject, public Buffer<T>
{
public:
    explicit SharedBuffer(unsigned long count) : Buffer<T>(count) {}
    // A view of a pool's block.
    SharedBuffer(T* storage, unsigned long count) : Buffer<T>(storage, count) {}
};
} // namespace Korvel::DSP
