#pragma once

#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/BlockParameter.h"

namespace Korvel::DSP
{
// The bus holds the targets and receives the ramped values in place.
class BufferRamperData : public BlockDataWithInOut
{
public:
    BlockParameter<Requirement::Mandatory> time; // milliseconds
};
} // namespace Korvel::DSP
