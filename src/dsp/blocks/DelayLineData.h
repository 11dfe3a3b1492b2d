#pragma once

#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/BlockParameter.h"

namespace Korvel::DSP
{
// The bus carries the line's input and receives its output, per channel.
class DelayLineData : public BlockDataWithInOut
{
public:
    BlockParameter<Requirement::Mandatory> delayTime;    // milliseconds
    BlockParameter<Requirement::Optional> smoothingTime; // milliseconds
    BlockParameter<Requirement::Optional> feedback;      // factor
};
} // namespace Korvel::DSP
