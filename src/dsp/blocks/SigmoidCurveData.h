#pragma once

#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// The bus is shaped in place; the curve lies strictly between -1 and 1.
class SigmoidCurveData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &bus; }

    BlockBus bus;
    BlockParameter<Requirement::Mandatory> curve;
};
} // namespace Korvel::DSP
