#pragma once

#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/BlockParameter.h"

namespace Korvel::DSP
{
// Random impulses in place. Both inputs are read whether set or not (unset reads as 0).
class DustData : public BlockDataWithInOut
{
public:
    BlockParameter<Requirement::Optional> density; // impulses per sample times 4
    BlockParameter<Requirement::Optional> gain;    // decibels, mode 2 only
};
} // namespace Korvel::DSP
