#pragma once

#include "dsp/framework/ProcessBlock.h"

namespace Korvel::DSP
{
// A block over its own data record type.
template <typename XData>
class ProcessBlockTemplate : public ProcessBlock
{
public:
    using Data = XData;

    // Audio thread.
    virtual void processBlock(XData& data, unsigned long n, Range<unsigned long> channels) = 0;
};
} // namespace Korvel::DSP
