#pragma once

#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/BlockParameter.h"

namespace Korvel::DSP
{
// The bus is crushed in place.
class BitcrushData : public BlockDataWithInOut
{
public:
    BlockParameter<Requirement::Mandatory> bitDepth;   // 1 .. 16
    BlockParameter<Requirement::Mandatory> downsample; // whole numbers
};
} // namespace Korvel::DSP
