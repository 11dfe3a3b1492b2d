#pragma once

#include "dsp/framework/BlockParameter.h"
#include "dsp/framework/ProcessBlockData.h"

namespace Korvel::DSP
{
// `bus` is limited in place.
class LimiterData : public ProcessBlockData
{
public:
    BlockBus* getMainOutputBus() override { return &bus; }

    BlockBus bus;
    BlockParameter<Requirement::Mandatory> threshold; // ceiling in dBFS; the lowest float is minus infinity
    BlockParameter<Requirement::Mandatory> release;   // ms
    unsigned long lookahead = 0;                      // samples; 0 switches the look-ahead off
};
} // namespace Korvel::DSP
