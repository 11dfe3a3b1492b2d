#pragma once

#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/BlockParameter.h"

namespace Korvel::DSP
{
// The bus is modulated in place.
class RingModulatorData : public BlockDataWithInOut
{
public:
    BlockParameter<Requirement::Mandatory> frequency; // Hz
};
} // namespace Korvel::DSP
