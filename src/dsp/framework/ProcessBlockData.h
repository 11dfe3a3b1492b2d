#pragma once

#include "dsp/framework/BlockBus.h"

namespace Korvel::DSP
{
// Root of every block's data record. Records are built on the caller's stack for one call.
class ProcessBlockData
{
public:
    virtual ~ProcessBlockData() = default;
    virtual BlockBus* getMainOutputBus() = 0;
};
} // namespace Korvel::DSP
