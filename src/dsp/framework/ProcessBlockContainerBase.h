#pragma once

#include "dsp/framework/BlockBus.h"
#include "dsp/framework/Nullable.h"
#include "dsp/framework/Range.h"

namespace Korvel::DSP
{
// Lets a block run another block whose data record it does not know (the delay runs its
// feedback chain through one).
class ProcessBlockContainerBase
{
public:
    virtual ~ProcessBlockContainerBase() = default;
    virtual void process(BlockBus bus, unsigned long n, Nullable<Range<unsigned long>> channels) = 0;
    virtual void clear() = 0;
    virtual void clear(unsigned long channel) = 0;
    virtual void setSampleOffset(unsigned long offset) = 0;
};
} // namespace Korvel::DSP
