#pragma once

#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/BlockParameter.h"

namespace Korvel::DSP
{
// The bus is balanced in place; pan runs from -1 (left) to 1 (right).
class PanData : public BlockDataWithInOut
{
public:
    BlockParameter<Requirement::Mandatory> pan;
};
} // namespace Korvel::DSP
